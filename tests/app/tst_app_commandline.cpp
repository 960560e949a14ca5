// The command line of yanlan, read before any window system: no display is used here.
#include "TestMetaTypes.h"
#include "app/CommandLine.h"
#include "common/Version.h"

#include <QProcess>
#include <QTest>

using namespace yanlan;

class TestAppCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void environmentBelowCommandLine_data();
    void environmentBelowCommandLine();
    void refreshInterval_data();
    void refreshInterval();
    void missingDisplay_data();
    void missingDisplay();
    void realProgramWithoutDisplay_data();
    void realProgramWithoutDisplay();
};

void TestAppCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("message"); // a part of the output
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("concurrency");
    QTest::addColumn<QString>("ledger");

    using A = CommandLine::Action;
    const QString defaultHost = QStringLiteral("127.0.0.1:18080");
    QTest::newRow("nothing") << QStringList{} << A::Run << "" << defaultHost << 5 << 32 << "";
    QTest::newRow("help") << QStringList{"--help"} << A::ShowHelp << "--quote-timeout N"
                          << defaultHost << 5 << 32 << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::ShowHelp << "Usage: yanlan" << defaultHost << 5
                        << 32 << "";
    QTest::newRow("help wins over a bad value")
        << QStringList{"--quote-timeout", "abc", "--help"} << A::ShowHelp << "--ledger PATH"
        << defaultHost << 5 << 32 << "";
    QTest::newRow("version") << QStringList{"--version"} << A::ShowVersion
                             << QStringLiteral("yanlan %1\n").arg(QLatin1String(Version))
                             << defaultHost << 5 << 32 << "";
    QTest::newRow("-v") << QStringList{"-v"} << A::ShowVersion << QString::fromLatin1(Version)
                        << defaultHost << 5 << 32 << "";
    QTest::newRow("all good values")
        << QStringList{"--quote-host",          "quotes.example.com:8080",
                       "--quote-timeout",       "9",
                       "--quote-concurrency=4", "--ledger",
                       "/tmp/other.dat"}
        << A::Run << ""
        << "quotes.example.com:8080" << 9 << 4 << "/tmp/other.dat";
    QTest::newRow("host without port") << QStringList{"--quote-host=10.0.0.7"} << A::Run << ""
                                       << "10.0.0.7" << 5 << 32 << "";
    QTest::newRow("IPv6 host") << QStringList{"--quote-host", "[::1]:18080"} << A::Run << ""
                               << "[::1]:18080" << 5 << 32 << "";
    QTest::newRow("the last of a repeated option")
        << QStringList{"--quote-timeout", "3", "--quote-timeout", "7"} << A::Run << ""
        << defaultHost << 7 << 32 << "";
    QTest::newRow("Qt's own options pass")
        << QStringList{"-platform", "offscreen", "-style", "fusion", "-reverse"} << A::Run << ""
        << defaultHost << 5 << 32 << "";

    QTest::newRow("unknown option")
        << QStringList{"--frobnicate"} << A::Refuse << "对不起,没有选项 --frobnicate。"
        << defaultHost << 5 << 32 << "";
    QTest::newRow("unknown short option")
        << QStringList{"-x"} << A::Refuse << "没有选项 -x" << defaultHost << 5 << 32 << "";
    QTest::newRow("timeout not a number")
        << QStringList{"--quote-timeout", "abc"} << A::Refuse
        << "对不起,--quote-timeout 要一个正整数(秒),不是 \"abc\"" << defaultHost << 5 << 32 << "";
    QTest::newRow("timeout zero") << QStringList{"--quote-timeout=0"} << A::Refuse
                                  << "--quote-timeout" << defaultHost << 5 << 32 << "";
    QTest::newRow("timeout fraction") << QStringList{"--quote-timeout", "1.5"} << A::Refuse
                                      << "--quote-timeout" << defaultHost << 5 << 32 << "";
    QTest::newRow("concurrency zero")
        << QStringList{"--quote-concurrency", "0"} << A::Refuse
        << "对不起,--quote-concurrency 要一个正整数,不是 \"0\"" << defaultHost << 5 << 32 << "";
    QTest::newRow("concurrency negative") << QStringList{"--quote-concurrency=-4"} << A::Refuse
                                          << "--quote-concurrency" << defaultHost << 5 << 32 << "";
    QTest::newRow("value missing")
        << QStringList{"--quote-timeout"} << A::Refuse << "对不起,--quote-timeout 后面缺少值。"
        << defaultHost << 5 << 32 << "";
    QTest::newRow("host with a path")
        << QStringList{"--quote-host", "example.com/list"} << A::Refuse
        << "对不起,--quote-host 要 HOST 或 HOST:PORT" << defaultHost << 5 << 32 << "";
    QTest::newRow("host with a scheme")
        << QStringList{"--quote-host", "http://example.com"} << A::Refuse << "--quote-host"
        << defaultHost << 5 << 32 << "";
    QTest::newRow("host port too big")
        << QStringList{"--quote-host", "example.com:70000"} << A::Refuse << "--quote-host"
        << defaultHost << 5 << 32 << "";
    QTest::newRow("host port zero") << QStringList{"--quote-host", "example.com:0"} << A::Refuse
                                    << "--quote-host" << defaultHost << 5 << 32 << "";
    QTest::newRow("host empty") << QStringList{"--quote-host="} << A::Refuse << "--quote-host"
                                << defaultHost << 5 << 32 << "";
    QTest::newRow("host with a blank") << QStringList{"--quote-host", "exa mple.com"} << A::Refuse
                                       << "--quote-host" << defaultHost << 5 << 32 << "";
    QTest::newRow("stock list not a web address")
        << QStringList{"--stock-list-url", "ftp://example.com/list"} << A::Refuse
        << "--stock-list-url" << defaultHost << 5 << 32 << "";
    QTest::newRow("ledger empty") << QStringList{"--ledger="} << A::Refuse << "--ledger"
                                  << defaultHost << 5 << 32 << "";
    QTest::newRow("a stray argument")
        << QStringList{"Sys.dat"} << A::Refuse << "对不起,yanlan 不接受参数 \"Sys.dat\""
        << defaultHost << 5 << 32 << "";
}

void TestAppCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, message);
    QFETCH(QString, host);
    QFETCH(int, timeout);
    QFETCH(int, concurrency);
    QFETCH(QString, ledger);

    const CommandLine result =
        parseCommandLine(QStringList{"yanlan"} + arguments, QProcessEnvironment());
    QCOMPARE(result.action, action);
    QVERIFY2(result.output.contains(message), qPrintable(result.output));
    QCOMPARE(result.exitCode(), action == CommandLine::Action::Refuse ? 2 : 0);
    if (action == CommandLine::Action::Refuse) {
        QVERIFY(result.output.startsWith(QStringLiteral("对不起,")));
        QCOMPARE(result.output.count(QLatin1Char('\n')), 1); // one line
        return;
    }
    if (action != CommandLine::Action::Run)
        return;
    QVERIFY(result.output.isEmpty());
    QCOMPARE(result.quoteSettings.host, host);
    QCOMPARE(result.quoteSettings.timeoutSeconds, timeout);
    QCOMPARE(result.quoteSettings.maxConcurrent, concurrency);
    QCOMPARE(result.ledgerPath, ledger);
    QCOMPARE(result.quoteHostChosen, host != QLatin1String("127.0.0.1:18080"));
}

void TestAppCommandLine::environmentBelowCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("hostChosen");
    QTest::addColumn<bool>("stockListChosen");

    QTest::newRow("environment alone")
        << QStringList{}
        << QStringList{"YANLAN_QUOTE_HOST=env.example:81", "YANLAN_QUOTE_TIMEOUT=8"}
        << "env.example:81" << 8 << true << false;
    QTest::newRow("command line over environment")
        << QStringList{"--quote-host", "cli.example", "--quote-timeout", "2"}
        << QStringList{"YANLAN_QUOTE_HOST=env.example:81", "YANLAN_QUOTE_TIMEOUT=8"}
        << "cli.example" << 2 << true << false;
    // the environment keeps its old leniency: an unusable value is passed over
    QTest::newRow("bad environment value passed over")
        << QStringList{} << QStringList{"YANLAN_QUOTE_TIMEOUT=abc", "YANLAN_QUOTE_HOST= "}
        << "127.0.0.1:18080" << 5 << false << false;
    QTest::newRow("stock list from environment")
        << QStringList{} << QStringList{"YANLAN_STOCK_LIST_URL=http://list.example/all"}
        << "127.0.0.1:18080" << 5 << false << true;
}

void TestAppCommandLine::environmentBelowCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QString, host);
    QFETCH(int, timeout);
    QFETCH(bool, hostChosen);
    QFETCH(bool, stockListChosen);

    QProcessEnvironment env;
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const CommandLine result = parseCommandLine(QStringList{"yanlan"} + arguments, env);
    QCOMPARE(result.action, CommandLine::Action::Run);
    QCOMPARE(result.quoteSettings.host, host);
    QCOMPARE(result.quoteSettings.timeoutSeconds, timeout);
    QCOMPARE(result.quoteHostChosen, hostChosen);
    QCOMPARE(result.stockListUrlChosen, stockListChosen);
    // 【所有股票】 follows the quote host unless it is given itself
    if (!stockListChosen)
        QVERIFY2(result.quoteSettings.stockListUrl.startsWith(
                     QStringLiteral("http://%1/finance/stockscreener?").arg(host)),
                 qPrintable(result.quoteSettings.stockListUrl));
}

void TestAppCommandLine::refreshInterval_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment"); // YANLAN_REFRESH_INTERVAL, when not empty
    QTest::addColumn<int>("interval");        // -1: none chosen, the saved setting applies
    QTest::addColumn<bool>("refused");

    QTest::newRow("neither") << QStringList{} << "" << -1 << false;
    QTest::newRow("environment") << QStringList{} << "10" << 10 << false;
    QTest::newRow("zero: only on request")
        << QStringList{"--refresh-interval", "0"} << "" << 0 << false;
    QTest::newRow("command line over environment")
        << QStringList{"--refresh-interval=1"} << "10" << 1 << false;
    QTest::newRow("bad environment passed over") << QStringList{} << "fast" << -1 << false;
    QTest::newRow("negative") << QStringList{"--refresh-interval", "-1"} << "" << -1 << true;
    QTest::newRow("not a number") << QStringList{"--refresh-interval", "3s"} << "" << -1 << true;
    QTest::newRow("past an hour") << QStringList{"--refresh-interval", "3601"} << "" << -1 << true;
}

void TestAppCommandLine::refreshInterval()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(int, interval);
    QFETCH(bool, refused);

    QProcessEnvironment env;
    if (!environment.isEmpty())
        env.insert(QStringLiteral("YANLAN_REFRESH_INTERVAL"), environment);
    const CommandLine result = parseCommandLine(QStringList{"yanlan"} + arguments, env);
    if (refused) {
        QCOMPARE(result.action, CommandLine::Action::Refuse);
        QVERIFY2(result.output.startsWith(QStringLiteral("对不起,--refresh-interval")),
                 qPrintable(result.output));
        return;
    }
    QCOMPARE(result.action, CommandLine::Action::Run);
    QCOMPARE(result.refreshInterval.value_or(-1), interval);
}

void TestAppCommandLine::missingDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("missing");

    QTest::newRow("nothing") << QStringList{} << QStringList{} << true;
    QTest::newRow("empty DISPLAY") << QStringList{} << QStringList{"DISPLAY="} << true;
    QTest::newRow("X11") << QStringList{} << QStringList{"DISPLAY=:0"} << false;
    QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << false;
    QTest::newRow("Qt platform chosen")
        << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"} << QStringList{} << false;
}

void TestAppCommandLine::missingDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, missing);

    QProcessEnvironment env;
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    const QString message = missingDisplayMessage(QStringList{"yanlan"} + arguments, env);
    QCOMPARE(!message.isEmpty(), missing);
    if (missing)
        QVERIFY(message.startsWith(QStringLiteral("对不起,没有图形显示")));
}

void TestAppCommandLine::realProgramWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: yanlan"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("yanlan %1\n").arg(QLatin1String(Version)) << "";
    QTest::newRow("unknown option") << QStringList{"--nonsense"} << 2 << ""
                                    << "对不起,没有选项 --nonsense。";
    QTest::newRow("bad value") << QStringList{"--quote-timeout", "abc"} << 2 << ""
                               << "对不起,--quote-timeout";
    QTest::newRow("no display to show on") << QStringList{} << 1 << ""
                                           << "对不起,没有图形显示";
}

void TestAppCommandLine::realProgramWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(YANLAN_PROGRAM), arguments);
    QVERIFY2(process.waitForFinished(30000), qPrintable(process.errorString()));
    const QString stdoutText = QString::fromUtf8(process.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(stdoutText + stderrText));
    if (out.isEmpty())
        QVERIFY2(stdoutText.isEmpty(), qPrintable(stdoutText));
    else
        QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
    if (err.isEmpty()) {
        QVERIFY2(stderrText.isEmpty(), qPrintable(stderrText));
    } else {
        QVERIFY2(stderrText.startsWith(err), qPrintable(stderrText));
        QCOMPARE(stderrText.count(QLatin1Char('\n')), 1);
    }
}

QTEST_GUILESS_MAIN(TestAppCommandLine)
#include "tst_app_commandline.moc"
