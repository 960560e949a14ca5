// yanlan-ledger as a user runs it: its commands, exit codes, check and backup on real files.
#include "TestLedger.h"
#include "common/Version.h"
#include "storage/LedgerSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <thread>

using namespace yanlan;

namespace {

struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(YANLAN_LEDGER_TOOL), arguments);
    ToolRun run;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray sha256(const QString &path)
{
    return QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha256).toHex();
}

// Every message is on one line: no carriage return for a terminal to overwrite with.
bool oneLinePerMessage(const ToolRun &run)
{
    return !run.out.contains(QLatin1Char('\r')) && !run.err.contains(QLatin1Char('\r'));
}

// A writer killed in the middle of a transaction, as a crash or a power cut leaves the ledger:
// the journal of the unfinished write beside it, and pages of the ledger already overwritten.
// The transaction empties account 3's cash and books many journal rows.
bool crashWhileWriting(const QString &path)
{
    const pid_t child = fork();
    if (child == 0) {
        sqlite3 *db = nullptr;
        if (sqlite3_open(path.toLocal8Bit().constData(), &db) != SQLITE_OK)
            _exit(1);
        // a small page cache spills the changed pages into the ledger before any commit
        sqlite3_exec(db,
                     "PRAGMA cache_size=4; BEGIN IMMEDIATE; UPDATE tAccount SET YE=0 WHERE Code=3;"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000)"
                     " INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag,memo)"
                     " SELECT 3,'sz000858','五粮液',100,1.5,150,1,printf('%0500d',i) FROM n;",
                     nullptr, nullptr, nullptr);
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

// A trade as the program books it: journal row, position and cash together.
void trade(test::TestLedger &t, int account, const QString &code, int flag, int quantity,
           double price)
{
    const double amount = quantity * price;
    t.addTrade(account, code, QStringLiteral("示例股份"), flag, quantity, price, price,
               QStringLiteral("2026-03-02 10:30:00"));
    const int signedQuantity = flag == 1 ? quantity : -quantity;
    if (t.scalar(QStringLiteral("SELECT COUNT(*) FROM tStore WHERE CODE=%1 AND GP='%2'")
                     .arg(account)
                     .arg(code)) == QLatin1String("0"))
        t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (%1,'%2',%3,%4)")
                   .arg(account)
                   .arg(code)
                   .arg(signedQuantity)
                   .arg(price));
    else
        t.exec(QStringLiteral("UPDATE tStore SET SL=SL+(%3) WHERE CODE=%1 AND GP='%2'")
                   .arg(account)
                   .arg(code)
                   .arg(signedQuantity));
    t.exec(QStringLiteral("UPDATE tAccount SET YE=YE+(%2) WHERE Code=%1")
               .arg(account)
               .arg(flag == 1 ? -amount : amount, 0, 'f', 2));
}

// Account 1 holds 600 sz000001 (bought 800, sold 200) and 100 sh600000; account 2 sold out of
// sz000002; account 3 never traded.
void bookSomeTrades(test::TestLedger &t)
{
    trade(t, 1, QStringLiteral("sz000001"), 1, 800, 10.25);
    trade(t, 1, QStringLiteral("sz000001"), 2, 200, 11.5);
    trade(t, 1, QStringLiteral("sh600000"), 1, 100, 7.33);
    trade(t, 2, QStringLiteral("sz000002"), 1, 300, 8.01);
    trade(t, 2, QStringLiteral("SZ000002"), 2, 300, 8.4); // codes compare without case
}

} // namespace

class TestLedgerTool : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void check_data();
    void check();
    void checkDamagedFile_data();
    void checkDamagedFile();
    void backupRefuses_data();
    void backupRefuses();
    void afterCrash();
    void backupWhileWriting();
};

void TestLedgerTool::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: yanlan-ledger COMMAND"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << QStringLiteral("yanlan-ledger %1\n").arg(QLatin1String(Version))
                               << "";
    QTest::newRow("create --help")
        << QStringList{"create", "--help"} << 0 << "Usage: yanlan-ledger create [options] PATH"
        << "";
    QTest::newRow("check --help") << QStringList{"check", "--help"} << 0
                                  << "Usage: yanlan-ledger check [options] PATH"
                                  << "";
    QTest::newRow("backup --help")
        << QStringList{"backup", "--help"} << 0 << "Usage: yanlan-ledger backup [options] PATH DEST"
        << "";
    QTest::newRow("no command") << QStringList{} << 2 << ""
                                << "对不起,缺少命令";
    QTest::newRow("unknown command") << QStringList{"repair", "x"} << 2 << ""
                                     << "对不起,没有命令 repair";
    QTest::newRow("check without a file") << QStringList{"check"} << 2 << ""
                                          << "对不起,check 要 1 个参数";
    QTest::newRow("backup with one file") << QStringList{"backup", "a"} << 2 << ""
                                          << "对不起,backup 要 2 个参数";
    QTest::newRow("create with two files") << QStringList{"create", "a", "b"} << 2 << ""
                                           << "对不起,create 要 1 个参数";
    QTest::newRow("unknown option") << QStringList{"check", "--deep", "a"} << 2 << ""
                                    << "对不起,Unknown option";
    // %w: the folder the tool runs in
    QTest::newRow("create in a missing folder")
        << QStringList{"create", "missing/Sys.dat"} << 1 << ""
        << "对不起,不能新建账本:文件夹 %w/missing 不存在\n";
    QTest::newRow("check a missing ledger")
        << QStringList{"check", "Sys.dat"} << 1
        << "不能作为账本打开:Sys.dat 不存在\nSys.dat 中发现 1 个问题\n"
        << "";
}

void TestLedgerTool::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    err.replace(QLatin1String("%w"), work.path());
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY(oneLinePerMessage(run));
    QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.contains(out), qPrintable(run.out));
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.startsWith(err), qPrintable(run.err));
    // nothing was made by a refused or help-only command
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
}

void TestLedgerTool::check_data()
{
    QTest::addColumn<QStringList>("damage");   // statements run on a consistent ledger
    QTest::addColumn<QStringList>("problems"); // the lines check prints, in any order

    QTest::newRow("consistent ledger") << QStringList{} << QStringList{};
    QTest::newRow("position off by a lot")
        << QStringList{"UPDATE tStore SET SL=700 WHERE CODE=1 AND GP='sz000001'"}
        << QStringList{"账户 1 sz000001: 持股 700,交易明细中买入 800 − 卖出 200 = 600"};
    QTest::newRow("negative position")
        << QStringList{"UPDATE tStore SET SL=-100 WHERE CODE=1 AND GP='sh600000'"}
        << QStringList{"账户 1 sh600000: 持股数量为负:-100",
                       "账户 1 sh600000: 持股 -100,交易明细中买入 100 − 卖出 0 = 100"};
    QTest::newRow("second row for one code")
        << QStringList{"INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'SH600000',0,7.33)"}
        << QStringList{"账户 1 sh600000: 持股表有 2 行,应只有一行"};
    QTest::newRow("position row missing")
        << QStringList{"DELETE FROM tStore WHERE CODE=1 AND GP='sh600000'"}
        << QStringList{"账户 1 sh600000: 交易明细中买入 100 − 卖出 0 = 100,持股表却没有这只股票"};
    QTest::newRow("position without trades")
        << QStringList{"INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (3,'sz000001',100,9)"}
        << QStringList{"账户 3 sz000001: 持股 100,交易明细中买入 0 − 卖出 0 = 0"};
    QTest::newRow("sold more than bought")
        << QStringList{"UPDATE tJXC SET sl=400 WHERE Code=2 AND flag=2",
                       "UPDATE tStore SET SL=-100 WHERE CODE=2"}
        << QStringList{"账户 2 sz000002: 持股数量为负:-100",
                       "账户 2 sz000002: 卖出 400 多于买入 300"};
    QTest::newRow("cash a cent off")
        << QStringList{"UPDATE tAccount SET YE=YE+0.01 WHERE Code=2"}
        << QStringList{
               "账户 2: 现金 100117.01,应为 初始资金 100000.00 − 买入 2403.00 − 费用 0.00 + "
               "卖出 2520.00 = 100117.00"};
    QTest::newRow("cash of an untouched account")
        << QStringList{"UPDATE tAccount SET YE=99000 WHERE Code=3"}
        << QStringList{"账户 3: 现金 99000.00,应为 初始资金 100000.00 − 买入 0.00 − 费用 0.00 + "
                       "卖出 0.00 = 100000.00"};
    QTest::newRow("neither buy nor sell")
        << QStringList{"UPDATE tJXC SET flag=3 WHERE Code=1 AND GP='sh600000'",
                       "UPDATE tStore SET SL=0 WHERE CODE=1 AND GP='sh600000'",
                       "UPDATE tAccount SET YE=YE+733 WHERE Code=1"}
        << QStringList{"账户 1 sh600000: 交易明细第 3 行的交易类型 3 既非买入(1)也非卖出(2)"};
    // the costs of each trade (tFee) come out of the cash too
    QTest::newRow("costs booked") << QStringList{"INSERT INTO tFee VALUES (1, 5, 0, 0.08)",
                                                 "INSERT INTO tFee VALUES (2, 5, 2.3, NULL)",
                                                 "UPDATE tAccount SET YE=YE-12.38 WHERE Code=1"}
                                  << QStringList{};
    QTest::newRow("costs not taken from the cash")
        << QStringList{"INSERT INTO tFee VALUES (4, 5, 0, 0)"}
        << QStringList{
               "账户 2: 现金 100117.00,应为 初始资金 100000.00 − 买入 2403.00 − 费用 5.00 + "
               "卖出 2520.00 = 100112.00"};
    // costs and trades belong together
    QTest::newRow("costs of a trade that is gone")
        << QStringList{"INSERT INTO tFee VALUES (99, 5, 0, 0)"}
        << QStringList{"费用表有交易 AutoID 99 的费用,交易明细中却没有这笔交易"};
    QTest::newRow("a trade by the rules without its costs")
        << QStringList{"INSERT INTO tRule VALUES (1, 1, 0.025, 5, 0)",
                       "INSERT INTO tFee VALUES (1, 5, 0, 0.08)",
                       "INSERT INTO tFee VALUES (3, 5, 0, 0.01)",
                       "UPDATE tAccount SET YE=YE-10.09 WHERE Code=1"}
        << QStringList{"账户 1 sz000001: 交易 AutoID 2 没有费用记录(账户按A股规则交易)"};
    // trades made before the rules were switched on carry no costs
    QTest::newRow("rules switched on after plain trades")
        << QStringList{"INSERT INTO tRule VALUES (2, 1, 0.025, 5, 0)",
                       "INSERT INTO tFee VALUES (5, 5, 1.26, 0.02)",
                       "UPDATE tAccount SET YE=YE-6.28 WHERE Code=2"}
        << QStringList{};
    // what the program would add on opening is reported, not made
    QTest::newRow("trade rules missing")
        << QStringList{"DROP TABLE tRule"} << QStringList{"缺少表 tRule"};
    QTest::newRow("costs missing") << QStringList{"DROP TABLE tFee"} << QStringList{"缺少表 tFee"};
    QTest::newRow("daily record missing")
        << QStringList{"DROP TABLE tDaily"} << QStringList{"缺少表 tDaily"};
    QTest::newRow("trigger dropped") << QStringList{"DROP TRIGGER tJXC_deletes_its_fee"}
                                     << QStringList{"缺少触发器 tJXC_deletes_its_fee"};
    QTest::newRow("index dropped")
        << QStringList{"DROP INDEX ix_tJXC_valuation"} << QStringList{"缺少索引 ix_tJXC_valuation"};
    // the checks that read a missing table are passed over
    QTest::newRow("positions missing")
        << QStringList{"DROP TABLE tStore"}
        << QStringList{"缺少表 tStore", "缺少索引 ix_tStore_account_code",
                       "缺少触发器 tStore_deletes_its_cost",
                       "缺少触发器 tStore_deletes_its_dividends"};
    // waiting orders: a buy holds cash back, a sell shares
    const QString order = QStringLiteral(
        "INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,Frozen,Placed,Day,State,JXCID) "
        "VALUES "
        "(1,'sz000001','示例股份',%1,10,%2,%3,'2026-03-02 10:30:00','2026-03-02',%4,%5)");
    QTest::newRow("orders within cash and shares")
        << QStringList{order.arg("1", "100", "93367", "0", "NULL"),
                       order.arg("2", "600", "0", "0", "NULL"),
                       order.arg("1", "800", "8200", "1", "1")}
        << QStringList{};
    QTest::newRow("frozen cash past the cash")
        << QStringList{order.arg("1", "100", "93367.01", "0", "NULL")}
        << QStringList{"账户 1: 冻结资金 93367.01 超过现金 93367.00"};
    QTest::newRow("frozen shares past the position")
        << QStringList{order.arg("2", "400", "0", "0", "NULL"),
                       order.arg("2", "300", "0", "0", "NULL")}
        << QStringList{"账户 1 sz000001: 冻结 700 股,可卖只有 600 股"};
    QTest::newRow("filled order without its journal row")
        << QStringList{order.arg("1", "100", "0", "1", "99")}
        << QStringList{"账户 1 sz000001: 委托 1 已成交,交易明细中却没有它的记录"};
    QTest::newRow("journal row of two orders")
        << QStringList{order.arg("1", "800", "0", "1", "1"), order.arg("1", "800", "0", "1", "1")}
        << QStringList{"交易明细第 1 行同时属于委托 1,2"};
}

void TestLedgerTool::check()
{
    QFETCH(QStringList, damage);
    QFETCH(QStringList, problems);

    test::TestLedger t;
    bookSomeTrades(t);
    for (const QString &sql : damage)
        t.exec(sql);

    const QByteArray before = sha256(t.path());
    const ToolRun run = runTool({QStringLiteral("check"), t.path()});
    // checking changes nothing: no upgrade puts back what is missing
    QCOMPARE(sha256(t.path()), before);
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (problems.isEmpty()) {
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lines, QStringList{t.path() + QStringLiteral(": 没有发现问题")});
        return;
    }
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(lines.takeLast(),
             QStringLiteral("%1 中发现 %2 个问题").arg(t.path()).arg(problems.size()));
    lines.sort();
    problems.sort();
    QCOMPARE(lines, problems);
}

void TestLedgerTool::checkDamagedFile_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("problem");

    QTest::newRow("no such file") << "missing"
                                  << "不能作为账本打开:%1 不存在";
    QTest::newRow("a folder") << "folder"
                              << "不能作为账本打开:%1 是文件夹,不是账本文件";
    QTest::newRow("an empty file") << "empty"
                                   << "不能作为账本打开:%1 是空文件,不是账本";
    QTest::newRow("not a database")
        << "text"
        << "不能作为账本打开:%1:账本文件已损坏或不是账本: file is not a database";
    QTest::newRow("another database") << "other"
                                      << "%1 不是账本:没有 tUser、tAccount、tStore、tJXC 表";
    QTest::newRow("a table's pages overwritten") << "pages"
                                                 << "SQLite 完整性检查";
}

void TestLedgerTool::checkDamagedFile()
{
    QFETCH(QString, damage);
    QFETCH(QString, problem);

    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("Sys.dat"));
    if (damage == QLatin1String("text") || damage == QLatin1String("empty")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(damage == QLatin1String("text") ? 4096 : 0, 'x'));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("Sys.dat")));
    } else if (damage == QLatin1String("other")) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (t TEXT)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    } else if (damage == QLatin1String("pages")) {
        {
            test::TestLedger t;
            QString error;
            QVERIFY2(t.ledger().beginTransaction(&error), qPrintable(error));
            for (int i = 0; i < 800; ++i)
                t.addTrade(1, QStringLiteral("sz%1").arg(i, 6, 10, QLatin1Char('0')),
                           QStringLiteral("示例股份有限公司第%1号").arg(i), 1, 100, 1, 1,
                           QStringLiteral("2026-03-02 10:30:00"));
            QVERIFY2(t.ledger().commitTransaction(&error), qPrintable(error));
            t.ledger().close();
            QVERIFY(QFile::copy(t.path(), path));
        }
        // the schema (page 1 and the pages it spills into) stays readable; pages far into the
        // journal, the second half of the file, are scribbled on
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        QVERIFY2(size > 8 * 4096, "the journal spans many pages");
        for (qint64 at = size / 4096 / 2 * 4096; at < size; at += 4096) {
            file.seek(at);
            file.write(QByteArray(64, '\x5a'));
        }
    }

    const QStringList filesBefore =
        QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const QByteArray before = sha256(path);
    const ToolRun run = runTool({QStringLiteral("check"), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.out.startsWith(QString(problem).replace(QLatin1String("%1"), path)),
             qPrintable(run.out));
    QVERIFY(oneLinePerMessage(run));
    QCOMPARE(sha256(path), before);
    QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), filesBefore);
}

void TestLedgerTool::backupRefuses_data()
{
    QTest::addColumn<QString>("source"); // what is at the ledger's path
    QTest::addColumn<QString>("dest");   // what is at the copy's path or in its place
    QTest::addColumn<QString>("err");    // %1 the ledger, %2 the copy, %3 the copy's folder

    QTest::newRow("copy already there") << "ledger"
                                        << "file"
                                        << "%2 已存在,不会覆盖它";
    QTest::newRow("no ledger to copy") << "none"
                                       << "free"
                                       << "%1 不存在";
    QTest::newRow("a folder as the ledger") << "folder"
                                            << "free"
                                            << "%1 是文件夹,不是账本文件";
    QTest::newRow("an empty file") << "empty"
                                   << "free"
                                   << "%1 是空文件,不是账本";
    QTest::newRow("not a database") << "text"
                                    << "free"
                                    << "%1 不是账本: file is not a database";
    QTest::newRow("another database") << "other"
                                      << "free"
                                      << "%1 不是账本:没有 tUser、tAccount、tStore、tJXC 表";
    QTest::newRow("folder of the copy missing") << "ledger"
                                                << "no folder"
                                                << "目标文件夹 %3 不存在";
    // a permission stops everyone but root
    QTest::newRow("ledger unreadable") << "unreadable"
                                       << "free"
                                       << "不能读取 %1:没有读取权限";
    QTest::newRow("folder of the copy read-only") << "ledger"
                                                  << "read-only folder"
                                                  << "不能在目标文件夹 %3 中写入:没有权限";
}

void TestLedgerTool::backupRefuses()
{
    QFETCH(QString, source);
    QFETCH(QString, dest);
    QFETCH(QString, err);

    if ((source == QLatin1String("unreadable") || dest == QLatin1String("read-only folder")) &&
        geteuid() == 0)
        QSKIP("root reads and writes whatever the permissions say");
    QTemporaryDir work;
    const QString ledger = work.filePath(QStringLiteral("Sys.dat"));
    const QString copyFolder = work.filePath(QStringLiteral("backups"));
    if (dest != QLatin1String("no folder"))
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("backups")));
    if (dest == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(copyFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString copy = copyFolder + QStringLiteral("/copy.dat");
    QString error;
    if (source == QLatin1String("ledger") || source == QLatin1String("unreadable"))
        QVERIFY2(createLedgerFile(ledger, &error), qPrintable(error));
    if (source == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(ledger, QFileDevice::WriteOwner));
    if (source == QLatin1String("folder"))
        QVERIFY(QDir(work.path()).mkdir(QStringLiteral("Sys.dat")));
    if (source == QLatin1String("empty") || source == QLatin1String("text")) {
        QFile file(ledger);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(source == QLatin1String("text") ? 4096 : 0, 'x'));
    }
    if (source == QLatin1String("other")) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(ledger).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE notes (t TEXT)", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    if (dest == QLatin1String("file")) {
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an older copy");
    }
    const QStringList before = QDir(work.path()).entryList(QDir::Files);
    const QByteArray ledgerBefore = sha256(ledger);

    const ToolRun run = runTool({QStringLiteral("backup"), ledger, copy});
    QCOMPARE(run.exitCode, 1);
    err.replace(QLatin1String("%1"), ledger).replace(QLatin1String("%2"), copy);
    err.replace(QLatin1String("%3"), copyFolder);
    QCOMPARE(run.err, QStringLiteral("对不起,备份失败:") + err + QLatin1Char('\n'));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(QDir(work.path()).entryList(QDir::Files), before);
    QCOMPARE(sha256(ledger), ledgerBefore);
    if (dest == QLatin1String("file"))
        QCOMPARE(fileBytes(copy), QByteArray("an older copy"));
    if (QFileInfo(copyFolder).isDir())
        QCOMPARE(QDir(copyFolder).entryList(QDir::Files),
                 dest == QLatin1String("file") ? QStringList{QStringLiteral("copy.dat")}
                                               : QStringList{});
}

// Right after a crash the ledger's last write is half done. check only looks, so it says what
// to do and changes nothing; backup rolls the write back as opening does, and copies the
// ledger as it was before the write.
void TestLedgerTool::afterCrash()
{
    test::TestLedger t;
    bookSomeTrades(t);
    t.ledger().close();
    const QByteArray clean = sha256(t.path());
    QVERIFY(crashWhileWriting(t.path()));
    const QString journal = t.path() + QStringLiteral("-journal");
    QVERIFY2(QFileInfo(journal).size() > 0, "the killed writer left its journal");
    QVERIFY2(sha256(t.path()) != clean, "pages of the ledger were overwritten before the commit");

    const QByteArray crashed = sha256(t.path());
    const QByteArray crashedJournal = sha256(journal);
    const ToolRun check = runTool({QStringLiteral("check"), t.path()});
    QCOMPARE(check.exitCode, 1);
    QVERIFY2(check.out.startsWith(QStringLiteral("账本留有一次没有完成的写入(%1)").arg(journal)),
             qPrintable(check.out));
    QCOMPARE(sha256(t.path()), crashed);
    QCOMPARE(sha256(journal), crashedJournal);

    const QString copy = t.folder() + QStringLiteral("/copy.dat");
    const ToolRun backup = runTool({QStringLiteral("backup"), t.path(), copy});
    QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
    QCOMPARE(backup.out, QStringLiteral("已把 %1 备份到 %2\n").arg(t.path(), copy));
    QVERIFY(oneLinePerMessage(backup));
    QVERIFY2(!QFileInfo::exists(journal), "the unfinished write was rolled back");
    for (const QString &path : {t.path(), copy}) {
        const ToolRun after = runTool({QStringLiteral("check"), path});
        QVERIFY2(after.exitCode == 0, qPrintable(after.out + after.err));
        Ledger ledger;
        QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
        LedgerRows rows;
        QString error;
        QVERIFY2(ledger.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM tJXC),"
                                              " (SELECT YE FROM tAccount WHERE Code=3)"),
                               rows, &error),
                 qPrintable(error));
        QCOMPARE(rows.integer(0, 0), 5);
        QCOMPARE(rows.number(0, 1), 100000.0);
    }
}

// While a second connection keeps booking trades, each in one transaction, every backup is a
// ledger that checks clean: it holds whole trades only.
void TestLedgerTool::backupWhileWriting()
{
    test::TestLedger t;
    bookSomeTrades(t);
    t.ledger().close();

    std::atomic<bool> stop{false};
    std::atomic<int> committed{0};
    std::atomic<int> failures{0};
    std::thread writer([&] {
        sqlite3 *db = nullptr;
        if (sqlite3_open(QFile::encodeName(t.path()).constData(), &db) != SQLITE_OK) {
            ++failures;
            return;
        }
        sqlite3_busy_timeout(db, 10000);
        // no waiting for the disk: the locking the backup has to respect stays the same
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        const char *trade =
            "BEGIN IMMEDIATE;"
            "INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag) VALUES "
            "(3,'sz000858','五粮液',100,1.5,150,1);"
            "INSERT INTO tStore (CODE,GP,SL,CBJ) SELECT 3,'sz000858',0,1.5 WHERE NOT EXISTS"
            " (SELECT 1 FROM tStore WHERE CODE=3 AND GP='sz000858');"
            "UPDATE tStore SET SL=SL+100 WHERE CODE=3 AND GP='sz000858';"
            "UPDATE tAccount SET YE=YE-150 WHERE Code=3;"
            "COMMIT;";
        while (!stop) {
            if (sqlite3_exec(db, trade, nullptr, nullptr, nullptr) == SQLITE_OK)
                ++committed;
            else {
                ++failures;
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
        }
        sqlite3_close(db);
    });

    QTemporaryDir work;
    const int Copies = 12;
    QList<int> tradesInCopies;
    int committedAfterLastCopy = 0;
    for (int i = 0; i < Copies && !QTest::currentTestFailed(); ++i) {
        // more trades than any earlier copy can hold are in the ledger before the next copy
        while (committed < qMax(10 * (i + 1), committedAfterLastCopy + 1) && failures == 0)
            QThread::msleep(5);
        const QString dest = work.filePath(QStringLiteral("copy%1.dat").arg(i));
        const ToolRun backup = runTool({QStringLiteral("backup"), t.path(), dest});
        committedAfterLastCopy = committed;
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        const ToolRun check = runTool({QStringLiteral("check"), dest});
        QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));

        Ledger copy;
        QVERIFY2(copy.open(dest), qPrintable(copy.openError()));
        LedgerRows rows;
        QString error;
        QVERIFY2(
            copy.select(QStringLiteral("SELECT COUNT(*) FROM tJXC WHERE Code=3"), rows, &error),
            qPrintable(error));
        tradesInCopies << int(rows.integer(0, 0));
    }
    stop = true;
    writer.join();
    QCOMPARE(failures.load(), 0);
    // the copies were taken while the writing went on, each later than the one before
    QCOMPARE(tradesInCopies.size(), Copies);
    for (int i = 1; i < tradesInCopies.size(); ++i)
        QVERIFY2(tradesInCopies.at(i) > tradesInCopies.at(i - 1), qPrintable(QString::number(i)));
    // no part file is left behind
    QCOMPARE(QDir(work.path()).entryList(QDir::Files).size(), Copies);
}

QTEST_GUILESS_MAIN(TestLedgerTool)
#include "tst_ledger_tool.moc"
