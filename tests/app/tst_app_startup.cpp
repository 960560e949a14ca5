// Where the run's files are, the ledger of the run, and the bundled quote service.
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "app/BundledMarket.h"
#include "app/FileLocations.h"
#include "app/LedgerInstanceLock.h"
#include "app/StartupLedger.h"
#include "common/Messages.h"
#include "market/QuoteClient.h"
#include "storage/Ledger.h"
#include "storage/LedgerSchema.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;

class TestAppStartup : public QObject
{
    Q_OBJECT
private slots:
    void locations_data();
    void locations();
    void openLedger_data();
    void openLedger();
    void bundledMarketServesQuotes();
    void secondProgramOnOneLedgerIsRefused();
};

void TestAppStartup::locations_data()
{
    QTest::addColumn<bool>("ledgerBesideProgram");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("ledgerOption");
    QTest::addColumn<QString>("ledger"); // P: program folder, H: home, / absolute
    QTest::addColumn<QString>("config");
    QTest::addColumn<bool>("offerToCreate");

    QTest::newRow("ledger beside the program keeps both files there")
        << true << QStringList{"XDG_DATA_HOME=/data", "XDG_CONFIG_HOME=/conf"} << ""
        << "P/Sys.dat"
        << "P/Config.ini" << false;
    QTest::newRow("installed: the XDG defaults under home")
        << false << QStringList{} << ""
        << "H/.local/share/yanlan/Sys.dat"
        << "H/.config/yanlan/Config.ini" << true;
    QTest::newRow("installed: XDG folders from the environment")
        << false << QStringList{"XDG_DATA_HOME=/data", "XDG_CONFIG_HOME=/conf"} << ""
        << "/data/yanlan/Sys.dat"
        << "/conf/yanlan/Config.ini" << true;
    QTest::newRow("relative XDG folders are ignored")
        << false << QStringList{"XDG_DATA_HOME=data", "XDG_CONFIG_HOME="} << ""
        << "H/.local/share/yanlan/Sys.dat"
        << "H/.config/yanlan/Config.ini" << true;
    QTest::newRow("--ledger in the installed layout")
        << false << QStringList{} << "/elsewhere/Mine.dat"
        << "/elsewhere/Mine.dat"
        << "H/.config/yanlan/Config.ini" << false;
    QTest::newRow("--ledger beside the program") << true << QStringList{} << "/elsewhere/Mine.dat"
                                                 << "/elsewhere/Mine.dat"
                                                 << "P/Config.ini" << false;
}

void TestAppStartup::locations()
{
    QFETCH(bool, ledgerBesideProgram);
    QFETCH(QStringList, environment);
    QFETCH(QString, ledgerOption);
    QFETCH(QString, ledger);
    QFETCH(QString, config);
    QFETCH(bool, offerToCreate);

    QTemporaryDir program;
    const QString home = QStringLiteral("/home/someone");
    if (ledgerBesideProgram) {
        QString error;
        QVERIFY2(createLedgerFile(QDir(program.path()).filePath("Sys.dat"), &error),
                 qPrintable(error));
    }
    QProcessEnvironment env;
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    auto expand = [&](QString path) {
        if (path.startsWith(QLatin1String("P/")))
            return QDir(program.path()).filePath(path.mid(2));
        if (path.startsWith(QLatin1String("H/")))
            return QDir(home).filePath(path.mid(2));
        return path;
    };

    const FileLocations files = locateFiles(program.path(), ledgerOption, env, home);
    QCOMPARE(files.ledgerPath, expand(ledger));
    QCOMPARE(files.configPath, expand(config));
    QCOMPARE(files.besideProgram, ledgerBesideProgram);
    QCOMPARE(files.defaultUserLedger, offerToCreate);
}

void TestAppStartup::openLedger_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("told"); // the start of the last message, if any

    QTest::newRow("existing ledger opens without a word")
        << "existing" << QList<bool>{} << true << 0 << "";
    QTest::newRow("missing user ledger, made on Yes")
        << "missing user ledger" << QList<bool>{true} << true << 1 << "已新建账本";
    QTest::newRow("missing user ledger, No ends the run")
        << "missing user ledger" << QList<bool>{false} << false << 1 << "";
    QTest::newRow("folder cannot be made")
        << "unmakeable folder" << QList<bool>{true} << false << 1 << "对不起,不能建立文件夹";
    QTest::newRow("missing --ledger is not made")
        << "missing chosen ledger" << QList<bool>{} << false << 0 << msg::ConnectFailed;
    QTest::newRow("not a ledger") << "not a ledger" << QList<bool>{} << false << 0
                                  << msg::ConnectFailed;
}

void TestAppStartup::openLedger()
{
    QFETCH(QString, situation);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, opened);
    QFETCH(int, questions);
    QFETCH(QString, told);

    QTemporaryDir dir;
    FileLocations files;
    files.configPath = dir.filePath(QStringLiteral("conf/Config.ini"));
    files.ledgerPath = dir.filePath(QStringLiteral("share/yanlan/Sys.dat"));
    files.defaultUserLedger = true;
    QByteArray before;
    if (situation == QLatin1String("existing")) {
        QDir().mkpath(dir.filePath(QStringLiteral("share/yanlan")));
        QString error;
        QVERIFY2(createLedgerFile(files.ledgerPath, &error), qPrintable(error));
    } else if (situation == QLatin1String("unmakeable folder")) {
        // a plain file where the folder should be
        QFile blocker(dir.filePath(QStringLiteral("share")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (situation == QLatin1String("missing chosen ledger")) {
        files.defaultUserLedger = false;
    } else if (situation == QLatin1String("not a ledger")) {
        files.ledgerPath = dir.filePath(QStringLiteral("Sys.dat"));
        QFile file(files.ledgerPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        before = "this is no database, it holds just text of some length";
        file.write(before);
    }

    test::RecordingPrompter prompter;
    prompter.answers = answers;
    Ledger ledger;
    QCOMPARE(openLedgerForRun(ledger, files, prompter), opened);
    QCOMPARE(ledger.isOpen(), opened);
    QCOMPARE(prompter.asked.size(), questions);
    if (questions > 0)
        QCOMPARE(prompter.asked.constFirst(), createLedgerQuestion(files.ledgerPath));
    if (told.isEmpty())
        QVERIFY2(prompter.informed.isEmpty(), qPrintable(prompter.informed.join('|')));
    else
        QVERIFY2(!prompter.informed.isEmpty() && prompter.informed.constLast().startsWith(told),
                 qPrintable(prompter.informed.join('|')));

    if (situation == QLatin1String("missing user ledger")) {
        QCOMPARE(QFileInfo::exists(files.ledgerPath), opened);
        if (opened) {
            // the message tells the password the fresh ledger takes
            QVERIFY(prompter.informed.constLast().contains(InitialPassword));
            LedgerRows rows;
            QString error;
            QVERIFY2(ledger.select(QStringLiteral("SELECT COUNT(*) FROM tAccount"), rows, &error),
                     qPrintable(error));
            QCOMPARE(rows.integer(0, 0), 3);
        }
    }
    if (situation == QLatin1String("missing chosen ledger"))
        QVERIFY(!QFileInfo::exists(files.ledgerPath));
    if (situation == QLatin1String("not a ledger")) {
        QFile file(files.ledgerPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestAppStartup::bundledMarketServesQuotes()
{
    const QString buildDir = qEnvironmentVariable("YANLAN_BUILD_DIR");
    QVERIFY2(QFileInfo(QDir(buildDir).filePath("yanlan-market")).isExecutable(),
             "yanlan-market has not been built");
    QString host;
    {
        BundledMarket market;
        QVERIFY(market.start(buildDir));
        host = market.host();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^127\\.0\\.0\\.1:\\d+$")).match(host).hasMatch(),
            qPrintable(host));
        QuoteSettings settings;
        settings.host = host;
        QuoteClient client(settings);
        const FetchResult fetch = client.fetch(QStringLiteral("sz000001"));
        QVERIFY2(fetch.ok, qPrintable(fetch.error));

        // it trades around the clock: today's minutes start at midnight, whatever the hour
        httplib::Client http("127.0.0.1", host.section(QLatin1Char(':'), 1).toInt());
        const auto minutes = http.Get("/minute?code=sz000001");
        QVERIFY(minutes);
        QCOMPARE(minutes->status, 200);
        QVERIFY2(QString::fromStdString(minutes->body)
                     .contains(QLatin1String("\"rows\":[{\"time\":\"00:00\"")),
                 minutes->body.c_str());
    }
    // gone with its owner: nothing answers on the port any more
    QuoteSettings settings;
    settings.host = host;
    settings.timeoutSeconds = 1;
    QuoteClient client(settings);
    QVERIFY(!client.fetch(QStringLiteral("sz000001")).ok);

    BundledMarket none;
    QTemporaryDir empty;
    QVERIFY(!none.start(empty.path()));
    QVERIFY(none.host().isEmpty());
}

// A second program on the same ledger is refused with the ledger's name, whether the first
// one is this process or another; once the first lets go, the ledger is free again. Another
// ledger is never held up.
void TestAppStartup::secondProgramOnOneLedgerIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    const QString other = dir.filePath(QStringLiteral("Other.dat"));
    for (const QString &p : {path, other}) {
        QString error;
        QVERIFY2(createLedgerFile(p, &error), qPrintable(error));
    }

    {
        LedgerInstanceLock first;
        QVERIFY(first.acquire(path));
        LedgerInstanceLock second;
        QVERIFY(!second.acquire(path));
        LedgerInstanceLock elsewhere;
        QVERIFY(elsewhere.acquire(other));
        // the ledger still opens and writes for the program that holds it
        Ledger ledger;
        QVERIFY(ledger.open(path));
        QString error;
        QVERIFY2(ledger.execute(QStringLiteral("UPDATE tAccount SET YE=YE+1 WHERE Code=1"), &error),
                 qPrintable(error));
    }
    {
        LedgerInstanceLock again;
        QVERIFY(again.acquire(path)); // the first let go
    }

    // another process holds the ledger
    QProcess holder;
    // --no-fork: the lock goes with the process the test kills
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("--exclusive"), QStringLiteral("--no-fork"), path,
                  QStringLiteral("sleep"), QStringLiteral("30")});
    QVERIFY(holder.waitForStarted());
    QTRY_VERIFY(!LedgerInstanceLock().acquire(path)); // once it has taken the lock
    LedgerInstanceLock mine;
    QVERIFY(!mine.acquire(path));
    holder.kill();
    holder.waitForFinished();
    QTRY_VERIFY(mine.acquire(path));

    const QString message = LedgerInstanceLock::inUseMessage(path);
    QVERIFY(message.startsWith(QStringLiteral("对不起,")));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestAppStartup)
#include "tst_app_startup.moc"
