// From the login click to the main window: how long until the window is painted, and until
// its first page is filled (holdings valued at 50 ms a quote, the month's history listed),
// over the ledger bench_ledger made. Runs on the offscreen platform.
//
//   bench_window --ledger PATH
#include "BenchSupport.h"

#include "ui/AppContext.h"
#include "ui/BusyIndicator.h"
#include "ui/LoginDialog.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

constexpr int Runs = 3;
constexpr int LatencyMs = 50;

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Notes the moment the first paint of the window has finished.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(const QElapsedTimer &clock) : m_clock(clock) {}
    double paintedMs = -1;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paintedMs < 0 && !m_pending) {
            m_pending = true;
            // runs once the paint this event starts is done
            QTimer::singleShot(0, this, [this] { paintedMs = elapsedMs(m_clock); });
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    bool m_pending = false;
};

class PathChooser : public SaveFileChooser
{
public:
    QString chooseSaveFile(const QString &, const QString &) override { return {}; }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const BenchOptions options = BenchOptions::fromArguments(arguments);
    const qsizetype at = arguments.indexOf(QLatin1String("--ledger"));
    if (at < 0 || at + 1 >= arguments.size()) {
        std::fprintf(stderr, "usage: bench_window --ledger PATH\n");
        return 2;
    }
    MarketProcess market(options.marketPath, LatencyMs);
    if (market.host().isEmpty()) {
        std::fprintf(stderr, "cannot start the quote service: %s\n", qPrintable(market.error()));
        return 1;
    }
    BusyIndicator busy;
    Ledger ledger;
    if (!ledger.open(arguments.at(at + 1))) {
        std::fprintf(stderr, "cannot open the ledger: %s\n", qPrintable(ledger.openError()));
        return 1;
    }
    QTemporaryDir dir;
    ConsolePrompter prompter;
    SystemClock clock;
    PathChooser chooser;

    QVector<double> painted, filled;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer sinceClick;
        LoginDialog login(ledger, prompter, dir.filePath(QStringLiteral("Config.ini")));
        QTimer::singleShot(0, &login, [&login, &sinceClick] {
            login.findChild<QLineEdit *>(QStringLiteral("edt_PWD"))
                ->setText(QStringLiteral("123456"));
            sinceClick.start();
            login.findChild<QPushButton *>(QStringLiteral("sbtnLogin"))->click();
        });
        if (login.exec() != QDialog::Accepted) {
            std::fprintf(stderr, "the login was refused\n");
            return 1;
        }
        // what the program's start-up does after the login
        AppContext context;
        context.ledger = &ledger;
        context.quoteSettings.host = market.host();
        context.prompter = &prompter;
        context.clock = &clock;
        context.fileChooser = &chooser;
        MainWindow window(context);
        FirstPaint paint(sinceClick);
        window.installEventFilter(&paint);
        QEventLoop loop;
        double filledMs = -1;
        QObject::connect(&window, &MainWindow::firstPageFilled, &loop, [&] {
            filledMs = elapsedMs(sinceClick);
            loop.quit();
        });
        window.show();
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        if (filledMs < 0 || paint.paintedMs < 0 || prompter.messages != 0) {
            std::fprintf(stderr, "the main window did not paint and fill\n");
            return 1;
        }
        painted << paint.paintedMs;
        filled << filledMs;
    }
    printFigure("open_to_paint_ms", median(painted));
    printFigure("open_to_filled_ms", median(filled));
    return 0;
}
