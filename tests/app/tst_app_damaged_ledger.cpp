// Damaged ledgers, each made by the project's own code and then damaged with SQL: what
// yanlan-ledger check finds (without changing a byte), what the program says as it starts, and
// that an order row it cannot place is never acted on. Files that cannot be opened at all are
// named with their cause, on screen and on stderr.
#include "RecordingPrompter.h"
#include "TestQuoteServer.h"
#include "app/FileLocations.h"
#include "app/StartupLedger.h"
#include "common/Messages.h"
#include "market/StockQuote.h"
#include "storage/Ledger.h"
#include "storage/LedgerSchema.h"
#include "storage/TradeRuleStore.h"
#include "trading/OrderStore.h"
#include "trading/WaitingOrders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace yanlan;

namespace {

// The day the program runs on; the fixture's orders were placed on it.
const QDate Today(2026, 3, 3);

struct ToolRun
{
    int exitCode = -1;
    QStringList lines;
};

ToolRun runCheck(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral(YANLAN_LEDGER_TOOL), {QStringLiteral("check"), path});
    ToolRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

QByteArray sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

bool execute(Ledger &ledger, const QStringList &statements)
{
    for (const QString &sql : statements) {
        QString error;
        if (!ledger.execute(sql, &error)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(error));
            return false;
        }
    }
    return true;
}

QString scalar(Ledger &ledger, const QString &sql)
{
    LedgerRows rows;
    QString error;
    if (!ledger.select(sql, rows, &error))
        return QStringLiteral("failed: ") + error;
    return rows.text(0, 0);
}

// Account 1 bought 1000 sz000001 (journal row 1, the fill of order 3) and 500 sh600000 (row 2,
// at once) the day before; today it has two waiting buys of sz000001 at 10.50: order 1 of 100
// shares, order 2 of 200. The damage is done to order 2 or elsewhere.
bool makeFixture(const QString &path, const QStringList &damage)
{
    QString error;
    if (!createLedgerFile(path, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    Ledger ledger;
    const QString order = QStringLiteral(
        "INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,Frozen,Placed,Day,State,JXCID)"
        " VALUES (1,'sz000001','平安银行',1,%1,%2,%3,'%4','%5',%6,%7)");
    const QString placed = QStringLiteral("2026-03-03 09:40:00");
    return ledger.open(path) &&
           execute(
               ledger,
               {QStringLiteral("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,cbj,flag,dtDate) VALUES"
                               " (1,'sz000001','平安银行',1000,10,10000,10,1,"
                               "'2026-03-02 10:00:00'),"
                               " (1,'sh600000','浦发银行',500,10,5000,10,1,"
                               "'2026-03-02 10:05:00')"),
                QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES"
                               " (1,'sz000001',1000,10), (1,'sh600000',500,10)"),
                QStringLiteral("UPDATE tAccount SET YE=85000 WHERE Code=1"),
                order.arg("10.5", "100", "1050", placed, "2026-03-03", "0", "NULL"),
                order.arg("10.5", "200", "2100", placed, "2026-03-03", "0", "NULL"),
                order.arg("10", "1000", "0", "2026-03-02 09:50:00", "2026-03-02", "1", "1")}) &&
           execute(ledger, damage);
}

// A quote of sz000001 today that fills every buy at 10.50: 卖一 10.00 with 100,000 shares.
StockQuote fillingQuote()
{
    QStringList fields{QStringLiteral("平安银行"),
                       "10.00",
                       "10.00",
                       "10.00",
                       "10.00",
                       "10.00",
                       "9.99",
                       "10.00",
                       "1000000",
                       "10000000"};
    // 买一 9.99 and 卖一 10.00, 100,000 shares each; the other levels empty
    fields << QStringList{"100000", "9.99"} << QStringList(8, QStringLiteral("0"))
           << QStringList{"100000", "10.00"} << QStringList(8, QStringLiteral("0"));
    fields << Today.toString(QStringLiteral("yyyy-MM-dd")) << QStringLiteral("10:00:00")
           << QStringLiteral("00");
    return parseQuote(test::quoteReply(QStringLiteral("sz000001"), fields));
}

// The orders but order 1, and the accounts but account 1, as text: what no fill of order 1 touches.
QString othersThanFirst(Ledger &ledger)
{
    return scalar(
        ledger, QStringLiteral("SELECT (SELECT group_concat(OrderID||'|'||quote(Code)||'|'||"
                               "quote(Side)||'|'||quote(State)||'|'||quote(Quantity)||'|'||"
                               "quote(Frozen)||'|'||quote(Day)||'|'||quote(JXCID),';') FROM tOrder"
                               " WHERE OrderID<>1)||' / '||(SELECT group_concat(Code||':'||YE,';')"
                               " FROM tAccount WHERE Code<>1)"));
}

} // namespace

class TestAppDamagedLedger : public QObject
{
    Q_OBJECT
private slots:
    void damagedRows_data();
    void damagedRows();
    void manyRowsInOneMessage();
    void unopenableLedger_data();
    void unopenableLedger();
};

void TestAppDamagedLedger::damagedRows_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QStringList>("problems"); // what check prints, in any order
    QTest::addColumn<bool>("reported");        // order 2 is named as the program starts
    QTest::addColumn<double>("frozenCash");    // what account 1's waiting buys hold back
    QTest::addColumn<bool>("secondFills");     // order 2 fills on the quote

    const QString order2 = QStringLiteral("UPDATE tOrder SET %1 WHERE OrderID=2");
    QTest::newRow("sound ledger") << QStringList{} << QStringList{} << false << 3150.0 << true;

    // rows the program cannot place
    QTest::newRow("an account that does not exist")
        << QStringList{order2.arg("Code=9")}
        << QStringList{"委托 2: 账户 9 不存在(只有账户 1、2、3)"} << true << 1050.0 << false;
    QTest::newRow("state 9") << QStringList{order2.arg("State=9")}
                             << QStringList{"委托 2: 状态 9 无效(0 已报,1 已成,2 已撤,3 废单)"}
                             << true << 1050.0 << false;
    QTest::newRow("side 7") << QStringList{order2.arg("Side=7")}
                            << QStringList{"委托 2: 买卖方向 7 无效(1 买入,2 卖出)"} << true
                            << 1050.0 << false;
    QTest::newRow("negative frozen cash")
        << QStringList{order2.arg("Frozen=-50000")}
        << QStringList{"委托 2: 冻结资金 -50000 不是零或正数"} << true << 1050.0 << false;
    QTest::newRow("negative quantity")
        << QStringList{order2.arg("Quantity=-200")}
        << QStringList{"委托 2: 委托数量 -200 不是正整数"} << true << 1050.0 << false;
    QTest::newRow("price stored as text")
        << QStringList{order2.arg("Price='十元五角'")}
        << QStringList{"委托 2: 委托价格 '十元五角' 不是正数"} << true << 1050.0 << false;
    QTest::newRow("garbage day") << QStringList{order2.arg("Day='garbage'")}
                                 << QStringList{"委托 2: 委托日期 'garbage' 不是日期(yyyy-MM-dd)"}
                                 << true << 1050.0 << false;
    // earlier than today as text: lapsing would end it
    QTest::newRow("a day the calendar lacks")
        << QStringList{order2.arg("Day='2026-02-30'")}
        << QStringList{"委托 2: 委托日期 '2026-02-30' 不是日期(yyyy-MM-dd)"} << true << 1050.0
        << false;
    QTest::newRow("several faults in one row")
        << QStringList{order2.arg("Code=0, Side='买', Quantity=2.5")}
        << QStringList{"委托 2: 账户 0 不存在(只有账户 1、2、3)",
                       "委托 2: 买卖方向 '买' 无效(1 买入,2 卖出)",
                       "委托 2: 委托数量 2.5 不是正整数"}
        << true << 1050.0 << false;

    // orders and the journal
    QTest::newRow("cancelled order pointing at a journal row")
        << QStringList{order2.arg("State=2, JXCID=2, Remark='用户撤单'")}
        << QStringList{"账户 1 sz000001: 委托 2 已撤,没有成交,却指向交易明细第 2 行"} << false
        << 1050.0 << false;
    QTest::newRow("filled order pointing at a row of another code")
        << QStringList{"UPDATE tOrder SET JXCID=2 WHERE OrderID=3"}
        << QStringList{"账户 1 sz000001: 委托 3 已成交,交易明细第 2 行却不是它的成交:代码 "
                       "'sh600000'(委托是 'sz000001')、数量 500(委托是 1000)"}
        << false << 3150.0 << true;
    QTest::newRow("filled order pointing at a row of another quantity")
        << QStringList{"UPDATE tOrder SET Quantity=900 WHERE OrderID=3"}
        << QStringList{"账户 1 sz000001: 委托 3 已成交,交易明细第 1 行却不是它的成交:数量 "
                       "1000(委托是 900)"}
        << false << 3150.0 << true;
    // fills in parts: each fill is its journal row, and they add up to the filled shares
    QTest::newRow("a fill of another quantity than its journal row")
        << QStringList{"INSERT INTO tOrderFill (JXCID,OrderID,Quantity,Price) VALUES (1,3,900,10)",
                       "UPDATE tOrder SET Filled=1000 WHERE OrderID=3"}
        << QStringList{"账户 1 sz000001: 委托 3 的成交指向交易明细第 1 行,该行不是它的成交",
                       "账户 1 sz000001: 委托 3 成交数量 1000 与它的成交(共 900 股)、委托数量 "
                       "1000 或状态不符"}
        << false << 3150.0 << true;

    // the other tables
    QTest::newRow("garbage in the watchlist")
        << QStringList{"INSERT INTO tWatch (GP,GPName,Seq) VALUES "
                       "('sz'||hex(zeroblob(4999)),'长',1),"
                       " ('','空',2), ('hk00700','腾讯',3), ('sh600000','浦发银行',4)"}
        << QStringList{"自选股第 1 行(Seq 1): 代码 'sz000000000000000000000…(共 10000 个字符) "
                       "不是沪深代码(sh 或 sz 加六位数字)",
                       "自选股第 2 行(Seq 2): 代码 '' 不是沪深代码(sh 或 sz 加六位数字)",
                       "自选股第 3 行(Seq 3): 代码 'hk00700' 不是沪深代码(sh 或 sz 加六位数字)"}
        << false << 3150.0 << true;
    QTest::newRow("day-start values without their key, twice for one day")
        << QStringList{"DROP TABLE tDayStart",
                       "CREATE TABLE tDayStart (Code INTEGER, Day TEXT, Value NUMERIC)",
                       "INSERT INTO tDayStart VALUES (1,'2026-03-02',100000),"
                       " (1,'2026-03-02',99000), (2,'2026-03-02',100000)"}
        << QStringList{"表 tDayStart 没有主键(Code, Day)",
                       "表 tDayStart 中 Code=1、Day='2026-03-02' 有 2 行,应只有一行"}
        << false << 3150.0 << true;
    QTest::newRow("daily record with NaN, 1e308 and a bad day")
        << QStringList{"INSERT INTO tDaily VALUES (1,'2026-03-02','NaN',85000,15000,100000,NULL),"
                       " (2,'2026-03-02',1e308,100000,0,100000,4000),"
                       " (3,'03/02/2026',100000,100000,0,100000,4000),"
                       " (3,'2026-03-01',100000,100000,0,100000,4000)"}
        << QStringList{"表 tDaily 第 1 行(rowid): Assets 'NaN' 不是数值",
                       "表 tDaily 第 2 行(rowid): Assets 1.0e+308 超出合理范围",
                       "表 tDaily 第 3 行(rowid): 日期 '03/02/2026' 不是日期(yyyy-MM-dd)"}
        << false << 3150.0 << true;
}

void TestAppDamagedLedger::damagedRows()
{
    QFETCH(QStringList, damage);
    QFETCH(QStringList, problems);
    QFETCH(bool, reported);
    QFETCH(double, frozenCash);
    QFETCH(bool, secondFills);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    QVERIFY(makeFixture(path, damage));

    // check finds each problem and changes nothing
    const QByteArray before = sha256(path);
    ToolRun run = runCheck(path);
    QCOMPARE(sha256(path), before);
    QCOMPARE(run.exitCode, problems.isEmpty() ? 0 : 1);
    const QString summary = run.lines.isEmpty() ? QString() : run.lines.takeLast();
    QCOMPARE(summary, problems.isEmpty()
                          ? path + QStringLiteral(": 没有发现问题")
                          : QStringLiteral("%1 中发现 %2 个问题").arg(path).arg(problems.size()));
    run.lines.sort();
    problems.sort();
    QCOMPARE(run.lines, problems);

    // the program opens it and names order 2, once, when it cannot place it
    FileLocations files;
    files.ledgerPath = path;
    test::RecordingPrompter prompter;
    Ledger ledger;
    QVERIFY(openLedgerForRun(ledger, files, prompter));
    reportUnplaceableOrders(ledger, prompter);
    if (reported) {
        QCOMPARE(prompter.informed.size(), 1);
        const QString message = prompter.informed.constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("对不起,")), qPrintable(message));
        QCOMPARE(message.count(QStringLiteral("委托 2:")), 1);
        QCOMPARE(message.count(QStringLiteral("委托 ")), 1);
    } else {
        QVERIFY2(prompter.informed.isEmpty(), qPrintable(prompter.informed.join('|')));
    }

    // what account 1 may spend is not raised, nor lowered, by a row that freezes nothing
    FrozenFigures frozen;
    QString error;
    QVERIFY2(
        orderstore::readFrozen(ledger, AccountCode(1), QStringLiteral("sz000001"), &frozen, &error),
        qPrintable(error));
    QCOMPARE(frozen.cash, frozenCash);

    // the start lapses the orders of earlier days; then a quote that fills every buy
    const QString others = othersThanFirst(ledger);
    AccountRules rules;
    test::FixedClock clock(Today);
    WaitingOrders orders(ledger, rules, clock);
    QVERIFY(orders.reload(&error));
    QCOMPARE(orders.lapseEarlierDays(&error), 0);
    orders.onQuote(QStringLiteral("sz000001"), fillingQuote());
    // order 1 fills (100 × 10.00) as journal row 3: the quote fills a buy at 10.50
    QCOMPARE(scalar(ledger, QStringLiteral("SELECT State||'/'||JXCID FROM tOrder WHERE OrderID=1")),
             QStringLiteral("1/3"));
    if (secondFills) {
        QCOMPARE(scalar(ledger, QStringLiteral("SELECT State FROM tOrder WHERE OrderID=2")),
                 QStringLiteral("1"));
    } else {
        // nothing else is booked: no other order, account or journal row changed
        QCOMPARE(othersThanFirst(ledger), others);
    }
    QCOMPARE(scalar(ledger, QStringLiteral("SELECT COUNT(*) FROM tJXC")),
             QString::number(secondFills ? 4 : 3));
    QCOMPARE(scalar(ledger, QStringLiteral("SELECT YE FROM tAccount WHERE Code=1")),
             QString::number(secondFills ? 82000 : 84000));
}

// However many rows there are, the start says it in one message of a size a screen can show.
void TestAppDamagedLedger::manyRowsInOneMessage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    QVERIFY(makeFixture(
        path, {QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                              "WHERE i<25) INSERT INTO tOrder (Code,GP,Side,Price,Quantity,"
                              "Frozen,Placed,Day,State) SELECT 9,'sz000001',1,10,100,1000,"
                              "'2026-03-03 09:41:00','2026-03-03',0 FROM n")}));
    FileLocations files;
    files.ledgerPath = path;
    test::RecordingPrompter prompter;
    Ledger ledger;
    QVERIFY(openLedgerForRun(ledger, files, prompter));
    reportUnplaceableOrders(ledger, prompter);
    QCOMPARE(prompter.informed.size(), 1);
    const QStringList lines = prompter.informed.constFirst().split(QLatin1Char('\n'));
    QVERIFY2(lines.constFirst().startsWith(QStringLiteral("对不起,账本中有 25 笔委托无法处理")),
             qPrintable(lines.constFirst()));
    // orders 4 to 23 by number, then how many more
    QCOMPARE(lines.at(1), QStringLiteral("委托 4: 账户 9 不存在(只有账户 1、2、3)"));
    QCOMPARE(lines.at(20), QStringLiteral("委托 23: 账户 9 不存在(只有账户 1、2、3)"));
    QCOMPARE(lines.at(21), QStringLiteral("……另有 5 笔"));
    QCOMPARE(lines.size(), 23);
}

void TestAppDamagedLedger::unopenableLedger_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause"); // in check's line and in the program's words; %1 the file

    QTest::newRow("truncated") << "truncated"
                               << "%1:账本文件已损坏或不是账本: database disk image is malformed";
    QTest::newRow("a folder") << "folder"
                              << "%1 是文件夹,不是账本文件";
    QTest::newRow("wrong page size") << "page size"
                                     << "%1:账本文件已损坏或不是账本: file is not a database";
    QTest::newRow("random bytes") << "random"
                                  << "%1:账本文件已损坏或不是账本: file is not a database";
    QTest::newRow("empty file") << "empty"
                                << "%1 是空文件,不是账本";
    QTest::newRow("another database") << "other"
                                      << "%1 不是账本:没有 tUser、tAccount、tStore、tJXC 表";
    QTest::newRow("the orders' table lost") << "orders dropped"
                                            << "缺少表 tOrder";
}

void TestAppDamagedLedger::unopenableLedger()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    cause = cause.arg(path);
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("other")) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (t TEXT)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    } else {
        QVERIFY(makeFixture(path, kind == QLatin1String("orders dropped")
                                      ? QStringList{QStringLiteral("DROP TABLE tOrder")}
                                      : QStringList{}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (kind == QLatin1String("truncated")) {
            QVERIFY(file.resize(file.size() / 2));
        } else if (kind == QLatin1String("page size")) {
            file.seek(16);
            file.write(QByteArray::fromHex("03e8")); // 1000: no size a page can have
        } else if (kind == QLatin1String("random")) {
            QByteArray noise(file.size(), Qt::Uninitialized);
            quint32 state = 11u;
            for (char &b : noise) {
                state = state * 1103515245u + 12345u;
                b = char(state >> 16);
            }
            file.seek(0);
            file.write(noise);
        } else if (kind == QLatin1String("empty")) {
            QVERIFY(file.resize(0));
        }
    }

    const QByteArray before = sha256(path);
    const ToolRun run = runCheck(path);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.lines.isEmpty() && run.lines.constFirst().contains(cause),
             qPrintable(run.lines.join('\n')));
    QCOMPARE(sha256(path), before);

    // on screen: the fixed first line, then the same cause
    FileLocations files;
    files.ledgerPath = path;
    test::RecordingPrompter prompter;
    Ledger ledger;
    QVERIFY(!openLedgerForRun(ledger, files, prompter));
    QCOMPARE(prompter.informed.size(), 1);
    const QString told = prompter.informed.constFirst();
    QVERIFY2(told.startsWith(msg::ConnectFailed + QLatin1Char('\n')), qPrintable(told));
    QVERIFY2(QString(told).replace(QChar(13), QStringLiteral(": ")).contains(cause),
             qPrintable(told));
    QCOMPARE(sha256(path), before);

    // the real program says it on stderr before its message box waits for an answer
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(YANLAN_PROGRAM), {QStringLiteral("--ledger"), path});
    QVERIFY(program.waitForStarted());
    QString err;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (err += QString::fromUtf8(program.readAllStandardError())).contains(cause), qPrintable(err),
        20000);
    // Qt may have its own words first
    const QStringList lines = err.split(QLatin1Char('\n'));
    const qsizetype first = lines.indexOf(msg::ConnectFailed);
    QVERIFY2(first >= 0 && first + 1 < lines.size() && lines.at(first + 1).contains(cause),
             qPrintable(err));
    program.kill();
    program.waitForFinished();
    QCOMPARE(sha256(path), before);
}

QTEST_GUILESS_MAIN(TestAppDamagedLedger)
#include "tst_app_damaged_ledger.moc"
