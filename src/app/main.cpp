// 砚澜模拟炒股软件: start-up, login and the main window.
#include "app/BundledMarket.h"
#include "app/CommandLine.h"
#include "app/FileLocations.h"
#include "app/FirstStart.h"
#include "app/LedgerInstanceLock.h"
#include "app/StartupLedger.h"
#include "market/QuoteFeed.h"
#include "storage/Ledger.h"
#include "storage/RefreshSetting.h"
#include "ui/AppContext.h"
#include "ui/AppSetup.h"
#include "ui/BusyIndicator.h"
#include "ui/LoginDialog.h"
#include "ui/MainWindow.h"
#include "ui/MessagePrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QProcessEnvironment>

#include <cstdio>

namespace {

// The command line is read before the window system is touched, so that --help, --version
// and mistakes are answered without a display.
QStringList argumentList(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/yanlan-%1.png").arg(size), QSize(size, size));
    return icon;
}

// Answers what needs no window (help, version, a mistake, no display); the exit code, or
// -1 when the program is to start.
int answerWithoutWindows(const yanlan::CommandLine &options, const QStringList &arguments,
                         const QProcessEnvironment &env)
{
    if (options.action != yanlan::CommandLine::Action::Run) {
        std::fputs(options.output.toLocal8Bit().constData(),
                   options.action == yanlan::CommandLine::Action::Refuse ? stderr : stdout);
        return options.exitCode();
    }
    // without a display Qt would abort; say so plainly instead
    if (const QString message = yanlan::missingDisplayMessage(arguments, env); !message.isEmpty()) {
        std::fputs(message.toLocal8Bit().constData(), stderr);
        return 1;
    }
    return -1;
}

void setUpApplication()
{
    // the name the desktop knows the program by (X11 window class, Wayland app id, the menu
    // entry yanlan.desktop); every window carries the title 砚澜模拟炒股软件 or its own caption
    QApplication::setApplicationName(QStringLiteral("yanlan"));
    QApplication::setDesktopFileName(QStringLiteral("yanlan"));
    QApplication::setWindowIcon(programIcon());
    yanlan::applyProgramFont();
    yanlan::installQtTranslation();
}

// With no quote service chosen, the simulated one installed beside the program serves.
void useBundledMarket(yanlan::BundledMarket &market, const yanlan::CommandLine &options,
                      const QString &programDir, yanlan::QuoteSettings &settings)
{
    if (options.quoteHostChosen || !market.start(programDir))
        return;
    settings.host = market.host();
    if (!options.stockListUrlChosen)
        settings.stockListUrl = yanlan::QuoteSettings::stockListUrlAt(market.host());
}

} // namespace

int main(int argc, char *argv[])
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList arguments = argumentList(argc, argv);
    const yanlan::CommandLine options = yanlan::parseCommandLine(arguments, env);
    if (const int code = answerWithoutWindows(options, arguments, env); code >= 0)
        return code;

    QApplication app(argc, argv);
    setUpApplication();

    // quote waits and long statements keep the windows painted
    yanlan::BusyIndicator busy;

    yanlan::MessagePrompter prompter;
    yanlan::SystemClock clock;
    yanlan::DialogSaveFileChooser chooser;

    // the ledger of the run, opened once for the whole run
    const QString programDir = QApplication::applicationDirPath();
    const yanlan::FileLocations files =
        yanlan::locateFiles(programDir, options.ledgerPath, env, QDir::homePath());
    yanlan::Ledger ledger;
    if (!yanlan::openLedgerForRun(ledger, files, prompter))
        return 1;
    // two programs writing one ledger would each book against cash the other changed
    yanlan::LedgerInstanceLock instanceLock;
    if (!instanceLock.acquire(files.ledgerPath)) {
        prompter.inform(yanlan::LedgerInstanceLock::inUseMessage(files.ledgerPath));
        return 1;
    }
    QDir().mkpath(QFileInfo(files.configPath).absolutePath());
    // orders the program cannot place are left alone, and the user told once
    yanlan::reportUnplaceableOrders(ledger, prompter);

    yanlan::LoginDialog login(ledger, prompter, files.configPath);
    prompter.setParent(&login);
    if (login.exec() != QDialog::Accepted)
        return 0;

    // a ledger nobody has used yet: whether its accounts trade by the A-share rules
    yanlan::askTradeRulesOnFirstStart(ledger, prompter);

    yanlan::AppContext context;
    context.ledger = &ledger;
    context.quoteSettings = options.quoteSettings;
    yanlan::BundledMarket market;
    useBundledMarket(market, options, programDir, context.quoteSettings);
    context.prompter = &prompter;
    context.clock = &clock;
    context.fileChooser = &chooser;
    context.userCode = login.userCode();
    context.configPath = files.configPath;

    // quotes that arrive by themselves: the command line or the environment over the setting
    yanlan::QuoteFeed feed(context.quoteSettings);
    feed.setIntervalSeconds(
        options.refreshInterval.value_or(yanlan::loadRefreshInterval(files.configPath)));
    context.feed = &feed;

    yanlan::MainWindow window(context);
    prompter.setParent(&window);
    window.show();
    return app.exec();
}
