// The program from its login on, over a fresh ledger and a quote server on loopback, for an
// assistive-technology client to read (atspi_figures.py). Given "go" on its standard input it
// logs in and trades with the keyboard alone, as a person using a screen reader would: each step
// is announced on standard output ("step NAME") and its keys are pressed once the reader answers
// "ok", so that the reader knows which step what it hears belongs to. "look" asks the reader to
// read the buy page's figures from the accessibility tree (000001 looked up, nothing bought);
// "done" at the end.
#include "UiFixture.h"

#include "ui/AppSetup.h"
#include "ui/LoginDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// The lines the reader writes to standard input, read while the window goes on working (the
// reader asks the program for names while it listens).
class ReaderLines
{
public:
    ReaderLines() : m_notifier(0, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { readSome(); });
    }

    // false when the line did not come in time; the window works on meanwhile, in an event
    // loop of its own, so that the reader's questions are answered at once
    bool waitFor(const QByteArray &expected, int milliseconds)
    {
        QEventLoop loop;
        QTimer late;
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, &loop, &QEventLoop::quit);
        m_expected = expected;
        m_waiting = &loop;
        late.start(milliseconds);
        if (!m_lines.contains(expected))
            loop.exec();
        m_waiting = nullptr;
        return m_lines.removeOne(expected);
    }

private:
    void readSome()
    {
        char chunk[256];
        const ssize_t got = ::read(0, chunk, sizeof chunk);
        if (got <= 0) {
            m_notifier.setEnabled(false);
            return;
        }
        m_buffer.append(chunk, got);
        for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
            m_lines << m_buffer.left(end);
            m_buffer.remove(0, end + 1);
        }
        if (m_waiting && m_lines.contains(m_expected))
            m_waiting->quit();
    }

    QSocketNotifier m_notifier;
    QByteArray m_buffer;
    QList<QByteArray> m_lines;
    QByteArray m_expected;
    QEventLoop *m_waiting = nullptr;
};

// Time for the bus to carry what the keys caused, the window answering the reader meanwhile.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

ReaderLines *reader = nullptr;

void announceStep(const char *name)
{
    std::printf("step %s\n", name);
    std::fflush(stdout);
    if (!reader->waitFor("ok", 30000))
        std::fprintf(stderr, "no answer from the reader at step %s\n", name);
}

// Keys pressed where the keyboard is, then time for the bus to carry what they caused.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    settle(150);
}

void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
    settle(150);
}

void step(const char *name, const std::function<void()> &keys)
{
    announceStep(name);
    keys();
    settle(300);
}

void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "the window %s did not become active\n",
                     qPrintable(window->objectName()));
}

// The login dialog, its password typed and Enter; the main window that opens on 短线试验, and
// that account's button reached with Shift+Tab and pressed.
void logIn(Fixture &f, LoginDialog &login)
{
    step("login", [&login] { showActive(&login); });
    step("password", [] {
        type(QStringLiteral("123456"));
        press(Qt::Key_Return);
    });
    step("main-window", [&f, &login] {
        if (login.result() != QDialog::Accepted)
            std::fputs("the login was not accepted\n", stderr);
        f.show();
        showActive(f.window.get());
    });
    step("account", [] {
        for (int i = 0; i < 40; ++i) {
            if (QApplication::focusWidget()->objectName() == QLatin1String("btn_DX"))
                break;
            press(Qt::Key_Backtab);
        }
    });
    step("account-pressed", [] { press(Qt::Key_Return); });
}

// From 自选股 to the buy tab, a security typed and its quote read figure by figure, then a
// limit order below the price.
void placeLimitOrder(Fixture &f)
{
    step("watchlist", [] { press(Qt::Key_F6); });
    step("buy-tab", [] { press(Qt::Key_F1); });
    step("quote-name", [] {
        type(QStringLiteral("000001"));
        press(Qt::Key_Tab);
    });
    step("quote-price", [] { press(Qt::Key_Down); });
    step("price-moves", [&f] {
        // the feed moves the price being read, and back
        for (const char *price : {"10.60", "10.50"}) {
            f.server.setQuote(QStringLiteral("sz000001"),
                              quoteReply(QStringLiteral("sz000001"),
                                         {QStringLiteral("平安银行"), QStringLiteral("10.00"),
                                          QStringLiteral("10.00"), QString::fromLatin1(price)}));
            f.runFeedCycle();
            settle(200);
        }
    });
    step("quote-cash", [] { press(Qt::Key_Down); });
    step("quote-buyable", [] { press(Qt::Key_Down); });
    std::puts("look");
    std::fflush(stdout);
    if (!reader->waitFor("ok", 30000))
        std::fputs("no answer from the reader after its look at the figures\n", stderr);
    step("order-type", [] { press(Qt::Key_Tab); });
    step("limit-order", [] { press(Qt::Key_Down); });
    step("limit-price", [] {
        press(Qt::Key_Tab);
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("10.40"));
    });
    step("quantity", [] {
        press(Qt::Key_Tab);
        type(QStringLiteral("100"));
    });
    step("buy-button", [] { press(Qt::Key_Return); });
    step("place-limit", [] { press(Qt::Key_Return); });
}

// 委托查询: the order read, cancelled by Delete, read again; a buy at market and its holding.
void cancelAndBuyAtMarket()
{
    step("orders", [] { press(Qt::Key_F3); });
    step("orders-down", [] { press(Qt::Key_Down); }); // one row: it is read again
    step("cancel", [] { press(Qt::Key_Delete); });
    step("orders-again", [] {
        press(Qt::Key_Backtab);
        press(Qt::Key_Tab);
    });
    step("market-buy", [] {
        press(Qt::Key_F1);
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("000001"));
        press(Qt::Key_Tab); // the quote
        press(Qt::Key_Tab); // 委托方式, still 限价委托
        press(Qt::Key_Up);  // 市价委托
        press(Qt::Key_Tab); // past the disabled 委托价格 to the quantity
        type(QStringLiteral("100"));
        press(Qt::Key_Return); // on to 买入
        press(Qt::Key_Return); // and press it
    });
    step("holdings", [] { press(Qt::Key_F4); });
}

// Quote refreshes while the keyboard is in the code field, then a waiting order that fills.
void refreshAndFill(Fixture &f)
{
    step("code-field", [] { press(Qt::Key_F1); });
    step("refresh", [&f] {
        f.server.setQuote(QStringLiteral("sz000001"),
                          quoteReply(QStringLiteral("sz000001"),
                                     {QStringLiteral("平安银行"), QStringLiteral("10.00"),
                                      QStringLiteral("10.00"), QStringLiteral("10.60")}));
        for (int i = 0; i < 3; ++i) {
            f.runFeedCycle();
            settle(200);
        }
    });
    step("fill", [&f] {
        // a waiting buy below the price, then a quote that reaches it: the fill is told
        f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
        f.find<QComboBox>(QStringLiteral("cmb_DXWTFS"))->setCurrentIndex(1);
        f.find<QDoubleSpinBox>(QStringLiteral("edt_DXWTJG"))->setValue(10.40);
        f.find<QLineEdit>(QStringLiteral("edt_DXSL"))->setText(QStringLiteral("100"));
        f.find<QPushButton>(QStringLiteral("btn_DXGR"))->click();
        // 600 at 10.35 and 600 at 10.40 offered: the 100 fill at 10.35
        QStringList fields{QStringLiteral("平安银行"), QStringLiteral("10.00"),
                           QStringLiteral("10.00"),    QStringLiteral("10.35"),
                           QStringLiteral("10.50"),    QStringLiteral("10.30"),
                           QStringLiteral("10.34"),    QStringLiteral("10.35"),
                           QStringLiteral("123456"),   QStringLiteral("1234567")};
        for (const char *bid : {"10.34", "10.33", "10.32", "10.31", "10.30"})
            fields << QStringLiteral("500") << QString::fromLatin1(bid);
        fields << QStringLiteral("600") << QStringLiteral("10.35") << QStringLiteral("600")
               << QStringLiteral("10.40");
        f.server.setQuote(QStringLiteral("sz000001"),
                          quoteReply(QStringLiteral("sz000001"), fields));
        f.runFeedCycle();
        settle(300);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("atspi_figures_app"));
    yanlan::applyProgramFont();
    // the login dialog closes before the main window opens
    QApplication::setQuitOnLastWindowClosed(false);
    Fixture f;
    LoginDialog login(f.ledger.ledger(), f.prompter,
                      f.ledger.folder() + QStringLiteral("/Config.ini"));
    std::puts("ready");
    std::fflush(stdout);
    // "go" on standard input starts the login and the trading by keyboard
    ReaderLines lines;
    reader = &lines;
    QTimer::singleShot(0, &app, [&] {
        if (!lines.waitFor("go", 60000))
            return;
        // the login, a waiting limit order, its cancel in 委托查询 by Delete, a buy at market
        // and the holding in 持股表, quote refreshes and a fill
        logIn(f, login);
        placeLimitOrder(f);
        cancelAndBuyAtMarket();
        refreshAndFill(f);
        std::puts("done");
        std::fflush(stdout);
    });
    QTimer::singleShot(120000, &app, &QApplication::quit); // never outlives a stuck reader
    return app.exec();
}
