// The trade rules in the ledger: tRule and tFee added to a ledger that lacks them when it
// is opened, the settings saved and read back per account, and reinitialisation taking
// an account's costs with its journal while keeping its rules.
#include "RecordingPrompter.h"
#include "RowsText.h"
#include "TestLedger.h"
#include "storage/AccountAdmin.h"
#include "storage/LedgerSchema.h"
#include "storage/TradeRuleStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// Runs statements on the file over a connection of its own, outside the Ledger.
void rawExec(const QString &path, const QStringList &statements)
{
    const QString name = QStringLiteral("raw-%1").arg(reinterpret_cast<quintptr>(&statements));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql : statements)
            QVERIFY2(q.exec(sql), qPrintable(sql + ": " + q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QStringList schemaObjects(Ledger &ledger)
{
    LedgerRows rows;
    QString error;
    if (!ledger.select(QStringLiteral("SELECT type||':'||name FROM sqlite_master WHERE name NOT "
                                      "LIKE 'sqlite_%' ORDER BY name"),
                       rows, &error))
        qFatal("%s", qPrintable(error));
    QStringList out;
    for (int i = 0; i < rows.rowCount(); ++i)
        out << rows.text(i, 0);
    return out;
}

QStringList tableRows(Ledger &ledger, const QString &table)
{
    LedgerRows rows;
    QString error;
    if (!ledger.select(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1"),
                       rows, &error))
        qFatal("%s", qPrintable(error));
    return rowsAsText(rows);
}

} // namespace

class TestStorageRules : public QObject
{
    Q_OBJECT

private slots:
    void olderLedgerGainsTheTablesOnOpening();
    void openingTwiceChangesNothing();
    void upgradeThatCannotWriteFailsTheOpening();
    void rulesSavedPerAccount_data();
    void rulesSavedPerAccount();
    void badRuleNumbersAreRefused_data();
    void badRuleNumbersAreRefused();
    void reinitialiseDropsFeesKeepsRules();
    void createWithRules();
};

// A ledger of the first layout (four tables, no tRule, no tFee) with trades in it.
void TestStorageRules::olderLedgerGainsTheTablesOnOpening()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sys.dat");
    QString error;
    QVERIFY(createLedgerFile(path, &error));
    rawExec(path, {"PRAGMA user_version=0", "DROP TRIGGER tJXC_deletes_its_fee", "DROP TABLE tFee",
                   "DROP TABLE tRule",
                   "INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag) VALUES "
                   "(1,'sz000001','平安银行',100,10,1000,1)",
                   "INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',100,10)",
                   "UPDATE tAccount SET YE=99000 WHERE Code=1"});

    {
        // what the old file holds, read without the upgrade
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "peek");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('tRule','tFee')", db);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase("peek");

    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    const QStringList objects = schemaObjects(ledger);
    QVERIFY(objects.contains("table:tRule"));
    QVERIFY(objects.contains("table:tFee"));
    QVERIFY(objects.contains("trigger:tJXC_deletes_its_fee"));
    // every row is kept, the four tables keep their columns
    QCOMPARE(tableRows(ledger, "tStore"), QStringList{"1|sz000001|100|10"});
    QCOMPARE(tableRows(ledger, "tAccount").first().section('|', 2, 2), QString("99000"));
    QCOMPARE(tableRows(ledger, "tJXC").size(), 1);
    LedgerRows columns;
    QVERIFY(ledger.select("SELECT * FROM tJXC", columns, &error));
    QCOMPARE(columns.columns(), QStringList({"AutoID", "Code", "GP", "sl", "dj", "je", "cbj",
                                             "memo", "dtDate", "flag", "GPName"}));
    // every account trades plainly
    AccountRules rules;
    QVERIFY(loadAccountRules(ledger, rules, &error));
    for (AccountCode account : AccountCode::all()) {
        QVERIFY(!rules.of(account).enabled);
        QVERIFY(!rules.reckonsCosts(account));
    }
}

void TestStorageRules::openingTwiceChangesNothing()
{
    TestLedger t;
    const QStringList objects = schemaObjects(t.ledger());
    t.exec("INSERT INTO tRule (Code,Enabled,CommissionRate,MinCommission,SessionsOnly) VALUES "
           "(2,1,0.03,1,1)");
    t.ledger().close();
    QVERIFY(t.ledger().open(t.path()));
    QVERIFY(t.ledger().open(t.path()));
    QCOMPARE(schemaObjects(t.ledger()), objects);
    QCOMPARE(tableRows(t.ledger(), "tRule"), QStringList{"2|1|0.03|1|1"});
}

// A ledger another program holds locked cannot be brought up to date: the opening fails
// rather than go on with a ledger without the tables.
void TestStorageRules::upgradeThatCannotWriteFailsTheOpening()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sys.dat");
    QString error;
    QVERIFY(createLedgerFile(path, &error));
    rawExec(path, {"PRAGMA user_version=0", "DROP TRIGGER tJXC_deletes_its_fee", "DROP TABLE tFee",
                   "DROP TABLE tRule"});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "locker");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("BEGIN IMMEDIATE")); // others may read, not write
        Ledger ledger;
        QVERIFY(!ledger.open(path));
        QVERIFY2(ledger.openError().contains("不能把账本更新到当前版本"),
                 qPrintable(ledger.openError()));
        QVERIFY(q.exec("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase("locker");
    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
}

void TestStorageRules::rulesSavedPerAccount_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("sessions");
    QTest::addColumn<QString>("statement");
    QTest::newRow("defaults on for 中线操作")
        << 2 << true << "0.025"
        << "5" << false
        << "INSERT OR REPLACE INTO tRule (Code,Enabled,CommissionRate,MinCommission,SessionsOnly) "
           "VALUES (2,1,0.025,5,0)";
    QTest::newRow("own rates and sessions")
        << 1 << true << " 0.0185 "
        << "0.1" << true
        << "INSERT OR REPLACE INTO tRule (Code,Enabled,CommissionRate,MinCommission,SessionsOnly) "
           "VALUES (1,1,0.0185,0.1,1)";
    QTest::newRow("switched off")
        << 3 << false << "0.025"
        << "5.00" << false
        << "INSERT OR REPLACE INTO tRule (Code,Enabled,CommissionRate,MinCommission,SessionsOnly) "
           "VALUES (3,0,0.025,5,0)";
    QTest::newRow("no commission")
        << 3 << true << "0"
        << "0" << false
        << "INSERT OR REPLACE INTO tRule (Code,Enabled,CommissionRate,MinCommission,SessionsOnly) "
           "VALUES (3,1,0,0,0)";
}

void TestStorageRules::rulesSavedPerAccount()
{
    QFETCH(int, account);
    QFETCH(bool, enabled);
    QFETCH(QString, rate);
    QFETCH(QString, minimum);
    QFETCH(bool, sessions);
    QFETCH(QString, statement);
    TestLedger t;
    RecordingPrompter prompter;
    QVERIFY(saveTradeRules(AccountCode(account), enabled, rate, minimum, sessions, t.ledger(),
                           prompter));
    QCOMPARE(t.takeStatements(), QStringList{statement});
    QCOMPARE(prompter.all, QStringList({"请确认是否保存交易规则", "保存成功!"}));
    // saved twice: still one row
    QVERIFY(saveTradeRules(AccountCode(account), enabled, rate, minimum, sessions, t.ledger(),
                           prompter));
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tRule"), QString("1"));

    AccountRules rules;
    QString error;
    QVERIFY(loadAccountRules(t.ledger(), rules, &error));
    const TradeRuleSettings &s = rules.of(AccountCode(account));
    QCOMPARE(s.enabled, enabled);
    QCOMPARE(s.commissionRate, rate.trimmed().toDouble());
    QCOMPARE(s.minCommission, minimum.toDouble());
    QCOMPARE(s.sessionsOnly, sessions);
    for (AccountCode other : AccountCode::all()) {
        if (other.digit() != account)
            QCOMPARE(rules.of(other), TradeRuleSettings{});
    }
}

void TestStorageRules::badRuleNumbersAreRefused_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("message");
    const QString badRate = "对不起,佣金费率应为0到100之间的数!";
    const QString badMinimum = "对不起,最低佣金应为不小于0的金额!";
    QTest::newRow("empty rate") << ""
                                << "5" << badRate;
    QTest::newRow("negative rate") << "-0.1"
                                   << "5" << badRate;
    QTest::newRow("rate of 100 %") << "100"
                                   << "5" << badRate;
    QTest::newRow("rate with letters") << "0.02a"
                                       << "5" << badRate;
    QTest::newRow("two points") << "0.0.2"
                                << "5" << badRate;
    QTest::newRow("empty minimum") << "0.025"
                                   << "" << badMinimum;
    QTest::newRow("negative minimum") << "0.025"
                                      << "-5" << badMinimum;
    QTest::newRow("exponent minimum") << "0.025"
                                      << "5e3" << badMinimum;
}

void TestStorageRules::badRuleNumbersAreRefused()
{
    QFETCH(QString, rate);
    QFETCH(QString, minimum);
    QFETCH(QString, message);
    TestLedger t;
    RecordingPrompter prompter;
    QVERIFY(!saveTradeRules(AccountCode(1), true, rate, minimum, false, t.ledger(), prompter));
    QCOMPARE(prompter.all, QStringList{message});
    QCOMPARE(t.takeStatements(), QStringList());
}

void TestStorageRules::reinitialiseDropsFeesKeepsRules()
{
    TestLedger t;
    t.exec("INSERT INTO tRule (Code,Enabled,CommissionRate,MinCommission,SessionsOnly) VALUES "
           "(1,1,0.025,5,0),(2,1,0.025,5,0)");
    for (int account : {1, 2}) {
        t.addTrade(account, "sh600000", "浦发银行", 1, 1000, 10, 0, "2026-12-01 10:00:00");
        t.exec("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
               "(last_insert_rowid(),5,0,0.1)");
    }
    RecordingPrompter prompter;
    AccountRules rules;
    QString error;
    QVERIFY(loadAccountRules(t.ledger(), rules, &error));
    QVERIFY(rules.hasFees[0] && rules.hasFees[1] && !rules.hasFees[2]);

    QVERIFY(reinitialiseAccount(AccountCode(2), "50000", "中线操作", t.ledger(), prompter));
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tFee INNER JOIN tJXC ON tJXC.AutoID=tFee.JXCID WHERE "
                      "tJXC.Code=1"),
             QString("1"));
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tFee"), QString("1"));
    QCOMPARE(tableRows(t.ledger(), "tRule"), QStringList({"1|1|0.025|5|0", "2|1|0.025|5|0"}));
    QVERIFY(loadAccountRules(t.ledger(), rules, &error));
    QVERIFY(rules.hasFees[0] && !rules.hasFees[1]);
    QVERIFY(rules.of(AccountCode(2)).enabled);
}

void TestStorageRules::createWithRules()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(createLedgerFile(dir.filePath("Sys.dat"), &error, true));
    Ledger ledger;
    QVERIFY(ledger.open(dir.filePath("Sys.dat")));
    AccountRules rules;
    QVERIFY(loadAccountRules(ledger, rules, &error));
    TradeRuleSettings on;
    on.enabled = true;
    for (AccountCode account : AccountCode::all())
        QCOMPARE(rules.of(account), on);
}

QTEST_GUILESS_MAIN(TestStorageRules)
#include "tst_storage_rules.moc"
