// The ledger file: making a fresh one (in code and with the yanlan-ledger tool),
// opening it, and refusing what is not a ledger.
#include "common/AccountCode.h"
#include "common/Waiting.h"
#include "storage/Ledger.h"
#include "storage/LedgerSchema.h"
#include "storage/PasswordScrambler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray noise(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 7u;
    for (char &b : bytes) {
        state = state * 1103515245u + 12345u;
        b = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Makes a ledger with createLedgerFile, then runs statements on it.
bool makeLedger(const QString &path, const QStringList &statements)
{
    QString error;
    if (!createLedgerFile(path, &error))
        return false;
    Ledger ledger;
    if (!ledger.open(path))
        return false;
    for (const QString &sql : statements) {
        if (!ledger.execute(sql, &error))
            return false;
    }
    return true;
}

// Each table of the file with its columns ("tAccount: Code INTEGER, Name TEXT, ..."), read
// on a connection of its own so that nothing of the Ledger's opening runs.
QStringList layoutOf(const QString &path)
{
    QStringList out;
    const QString connection = QStringLiteral("layout-reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery tables(db);
            tables.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND "
                                       "name NOT LIKE 'sqlite%' ORDER BY name"));
            while (tables.next()) {
                const QString table = tables.value(0).toString();
                QStringList columns;
                QSqlQuery info(db);
                info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
                while (info.next())
                    columns << info.value(1).toString() + QLatin1Char(' ') +
                                   info.value(2).toString();
                out << table + QStringLiteral(": ") + columns.join(QStringLiteral(", "));
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return out;
}

} // namespace

class TestStorageLedger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void opensAFreshLedger();
    void refusesWhatIsNotALedger_data();
    void refusesWhatIsNotALedger();
    void defaultPathIsBesideTheProgram();
    void freshLedgerContents();
    void olderLedgerGainsTheDailyRecord();
    void olderLedgerThatCannotBeChangedIsRefused();
    void createRefusesAnExistingFile_data();
    void createRefusesAnExistingFile();
    void createFailsInAMissingFolder();
    void toolCommandLine_data();
    void toolCommandLine();
    void olderLedgerGetsItsIndexesOnce_data();
    void olderLedgerGetsItsIndexesOnce();
    void longStatementLetsTheScreenIn();
    void versionKeepsWhatTheLedgerHas_data();
    void versionKeepsWhatTheLedgerHas();
    void watchlistNamesAreRewrittenReadableOnce();

private:
    QTemporaryDir m_dir;
    int m_serial = 0;
    QString freshPath() { return m_dir.filePath(QStringLiteral("Sys%1.dat").arg(++m_serial)); }
};

void TestStorageLedger::init()
{
    // a connection removed while a handle on it lives means the ledger mismanaged it
    QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use")));
}

void TestStorageLedger::opensAFreshLedger()
{
    const QString path = freshPath();
    QString error;
    QVERIFY2(createLedgerFile(path, &error), qPrintable(error));

    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    QVERIFY(ledger.isOpen());
    QVERIFY(ledger.openError().isEmpty());
    QCOMPARE(ledger.path(), path);

    ledger.close();
    QVERIFY(!ledger.isOpen());
}

void TestStorageLedger::refusesWhatIsNotALedger_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause"); // the start of the refusal; %1 the file

    QTest::newRow("missing file") << "missing"
                                  << "%1 不存在";
    QTest::newRow("folder") << "folder"
                            << "%1 是文件夹,不是账本文件";
    QTest::newRow("random bytes") << "garbage"
                                  << "%1:账本文件已损坏或不是账本\rfile is not a database";
    QTest::newRow("empty file") << "empty"
                                << "%1 是空文件,不是账本";
    QTest::newRow("truncated ledger")
        << "truncated"
        << "%1:账本文件已损坏或不是账本\rdatabase disk image is malformed";
    QTest::newRow("wrong page size") << "page size"
                                     << "%1:账本文件已损坏或不是账本\rfile is not a database";
    QTest::newRow("database without the tables")
        << "other tables"
        << "%1 不是账本:没有 tUser、tAccount、tStore、tJXC 表";
    QTest::newRow("database with three of the four tables") << "three tables"
                                                            << "%1 已损坏:缺少表 tStore";
}

void TestStorageLedger::refusesWhatIsNotALedger()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);

    const QString path = freshPath();
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("garbage")) {
        QVERIFY(writeAll(path, noise(8192)));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(writeAll(path, QByteArray()));
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("page size")) {
        QVERIFY(makeLedger(path, {}));
        QByteArray bytes = readAll(path);
        if (kind == QLatin1String("truncated"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes.replace(16, 2, QByteArray::fromHex("03e8")); // 1000: no size a page can have
        QVERIFY(writeAll(path, bytes));
    } else if (kind == QLatin1String("other tables")) {
        QVERIFY(makeLedger(
            path, {QStringLiteral("CREATE TABLE tOther (x INTEGER)"),
                   QStringLiteral("DROP TABLE tUser"), QStringLiteral("DROP TABLE tAccount"),
                   QStringLiteral("DROP TABLE tStore"), QStringLiteral("DROP TABLE tJXC")}));
    } else if (kind == QLatin1String("three tables")) {
        QVERIFY(makeLedger(path, {QStringLiteral("DROP TABLE tStore")}));
    }
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = QFileInfo(path).isFile() ? readAll(path) : QByteArray();

    Ledger ledger;
    QVERIFY(!ledger.open(path));
    // a refusal names the file and says why
    QVERIFY2(ledger.openError().startsWith(cause.arg(path)), qPrintable(ledger.openError()));
    QVERIFY(!ledger.isOpen());
    QString error;
    QVERIFY(!ledger.execute(QStringLiteral("UPDATE tAccount SET YE=0"), &error));
    QVERIFY(!error.isEmpty());
    ledger.close();

    // looking is not touching: nothing is created, nothing is rewritten
    QCOMPARE(QFileInfo::exists(path), existed);
    if (QFileInfo(path).isFile())
        QCOMPARE(readAll(path), before);
}

void TestStorageLedger::defaultPathIsBesideTheProgram()
{
    const QString saved = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QFileInfo info(Ledger::defaultPath());
    QVERIFY(QDir::setCurrent(saved));

    QCOMPARE(info.fileName(), QStringLiteral("Sys.dat"));
    QVERIFY(info.isAbsolute());
    QCOMPARE(info.absolutePath(), QCoreApplication::applicationDirPath());
}

void TestStorageLedger::freshLedgerContents()
{
    const QString path = freshPath();
    QString error;
    QVERIFY2(createLedgerFile(path, &error), qPrintable(error));
    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));

    LedgerRows users;
    QVERIFY2(ledger.select(QStringLiteral("SELECT code, pwd FROM tUser"), users, &error),
             qPrintable(error));
    QCOMPARE(users.rowCount(), 1);
    QCOMPARE(users.text(0, "code"), QStringLiteral("Admin"));
    QCOMPARE(users.text(0, "pwd"), scrambleTypedPassword(InitialPassword));

    LedgerRows accounts;
    QVERIFY2(
        ledger.select(QStringLiteral("SELECT Code, Name, YE, Init FROM tAccount ORDER BY Code"),
                      accounts, &error),
        qPrintable(error));
    QCOMPARE(accounts.rowCount(), 3);
    int row = 0;
    for (const AccountCode account : AccountCode::all()) {
        QCOMPARE(accounts.integer(row, "Code"), account.digit());
        QCOMPARE(accounts.text(row, "Name"), account.defaultTitle());
        QCOMPARE(accounts.number(row, "YE"), 100000.0);
        QCOMPARE(accounts.number(row, "Init"), 100000.0);
        ++row;
    }

    LedgerRows empty;
    QVERIFY2(ledger.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM tStore) + "
                                          "(SELECT COUNT(*) FROM tJXC) AS n"),
                           empty, &error),
             qPrintable(error));
    QCOMPARE(empty.integer(0, "n"), 0);
}

void TestStorageLedger::olderLedgerGainsTheDailyRecord()
{
    // a ledger as the first version of the program made it: the four tables only, no version
    const QString path = freshPath();
    QVERIFY(makeLedger(
        path, {QStringLiteral("PRAGMA user_version=0"), QStringLiteral("DROP TABLE tDaily"),
               QStringLiteral("DROP TABLE tFee"), QStringLiteral("DROP TABLE tRule"),
               QStringLiteral("DROP TABLE tPositionCost"), QStringLiteral("DROP TABLE tSaleCost"),
               QStringLiteral("DROP TABLE tDayStart"), QStringLiteral("DROP TABLE tWatch"),
               QStringLiteral("DROP TABLE tOrder"), QStringLiteral("DROP TABLE tDayClose"),
               QStringLiteral("DROP TABLE tOrderFill"), QStringLiteral("DROP TABLE tDividend"),
               QStringLiteral("DROP TABLE tDividendTax"),
               QStringLiteral("UPDATE tAccount SET YE=5 WHERE Code=2")}));
    const QStringList older = layoutOf(path);
    QCOMPARE(older.size(), 4);
    QVERIFY(!older.join(QLatin1Char('\n')).contains(QStringLiteral("tDaily")));

    QStringList current;
    for (int opening = 1; opening <= 2; ++opening) {
        Ledger ledger;
        QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
        QString error;
        LedgerRows rows;
        if (opening == 1) {
            QVERIFY2(ledger.execute(QStringLiteral("INSERT INTO tDaily (Code,Day,Assets,Cash,"
                                                   "MarketValue,Capital,Benchmark) VALUES "
                                                   "(1,'2026-01-05',100000,100000,0,100000,4000)"),
                                    &error),
                     qPrintable(error));
        } else {
            // opening again keeps what the table holds
            QVERIFY2(ledger.select(QStringLiteral("SELECT COUNT(*) FROM tDaily"), rows, &error),
                     qPrintable(error));
            QCOMPARE(rows.integer(0, 0), 1);
        }
        QVERIFY2(
            ledger.select(QStringLiteral("SELECT YE FROM tAccount WHERE Code=2"), rows, &error),
            qPrintable(error));
        QCOMPARE(rows.number(0, 0), 5.0);
        ledger.close();
        current = layoutOf(path);
    }

    // the original tables keep their columns; the new ones sit beside them, once each
    QStringList originals = current;
    originals.removeIf([](const QString &t) {
        return t.startsWith(QStringLiteral("tDaily:")) || t.startsWith(QStringLiteral("tFee:")) ||
               t.startsWith(QStringLiteral("tRule:")) ||
               t.startsWith(QStringLiteral("tPositionCost:")) ||
               t.startsWith(QStringLiteral("tSaleCost:")) ||
               t.startsWith(QStringLiteral("tDayStart:")) ||
               t.startsWith(QStringLiteral("tWatch:")) || t.startsWith(QStringLiteral("tOrder:")) ||
               t.startsWith(QStringLiteral("tDayClose:")) ||
               t.startsWith(QStringLiteral("tOrderFill:")) ||
               t.startsWith(QStringLiteral("tDividend:")) ||
               t.startsWith(QStringLiteral("tDividendTax:"));
    });
    QCOMPARE(originals, older);
    QCOMPARE(current.size(), 16);
    QVERIFY(current.contains(QStringLiteral("tWatch: GP TEXT, GPName TEXT, Seq INTEGER")));
    QVERIFY(current.contains(QStringLiteral("tDaily: Code INTEGER, Day TEXT, Assets NUMERIC, "
                                            "Cash NUMERIC, MarketValue NUMERIC, Capital NUMERIC, "
                                            "Benchmark NUMERIC")));
    // a fresh ledger has the same layout as an upgraded one
    const QString fresh = freshPath();
    QString error;
    QVERIFY2(createLedgerFile(fresh, &error), qPrintable(error));
    QCOMPARE(layoutOf(fresh), current);
}

void TestStorageLedger::olderLedgerThatCannotBeChangedIsRefused()
{
    const QString path = freshPath();
    QVERIFY(makeLedger(
        path, {QStringLiteral("PRAGMA user_version=0"), QStringLiteral("DROP TABLE tDaily")}));
    const QStringList older = layoutOf(path);

    // another program is writing to the file: it may be read, not changed
    const QString connection = QStringLiteral("other-writer");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        other.setDatabaseName(path);
        QVERIFY(other.open());
        QSqlQuery writing(other);
        QVERIFY(writing.exec(QStringLiteral("BEGIN IMMEDIATE")));

        Ledger ledger;
        QVERIFY(!ledger.open(path));
        QVERIFY2(ledger.openError().contains(QStringLiteral("不能把账本更新到当前版本")),
                 qPrintable(ledger.openError()));

        QVERIFY(writing.exec(QStringLiteral("ROLLBACK")));
        writing.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QCOMPARE(layoutOf(path), older);

    // once it can be changed, the next opening brings it up to date
    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    ledger.close();
    QCOMPARE(layoutOf(path).size(), older.size() + 1);
}

void TestStorageLedger::createRefusesAnExistingFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("ledger in use") << "ledger";
}

void TestStorageLedger::createRefusesAnExistingFile()
{
    QFETCH(QString, kind);

    const QString path = freshPath();
    if (kind == QLatin1String("text"))
        QVERIFY(writeAll(path, "keep me\n"));
    else if (kind == QLatin1String("empty"))
        QVERIFY(writeAll(path, QByteArray()));
    else
        QVERIFY(makeLedger(path, {QStringLiteral("UPDATE tAccount SET YE=1234.5 WHERE Code=2")}));
    const QByteArray before = readAll(path);

    QString error;
    QVERIFY(!createLedgerFile(path, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), before);
}

void TestStorageLedger::createFailsInAMissingFolder()
{
    const QString path = m_dir.filePath(QStringLiteral("no such folder/Sys.dat"));
    QString error;
    QVERIFY(!createLedgerFile(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
}

void TestStorageLedger::toolCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("fileBefore"); // Sys.dat already there
    QTest::addColumn<bool>("succeeds");

    const QString file = QStringLiteral("Sys.dat");
    QTest::newRow("create") << QStringList{"create", file} << false << true;
    QTest::newRow("create over an existing file") << QStringList{"create", file} << true << false;
    QTest::newRow("create with the trade rules")
        << QStringList{"create", "--rules", file} << false << true;
    QTest::newRow("rules without a path") << QStringList{"create", "--rules"} << false << false;
    QTest::newRow("rules with an existing file")
        << QStringList{"create", "--rules", file} << true << false;
    QTest::newRow("no arguments") << QStringList{} << false << false;
    QTest::newRow("no path") << QStringList{"create"} << false << false;
    QTest::newRow("unknown command") << QStringList{"make", file} << false << false;
    QTest::newRow("extra argument") << QStringList{"create", file, "more"} << false << false;
    QTest::newRow("missing folder")
        << QStringList{"create", "no such folder/Sys.dat"} << false << false;
}

void TestStorageLedger::toolCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, fileBefore);
    QFETCH(bool, succeeds);

    const QString tool =
        QDir(qEnvironmentVariable("YANLAN_BUILD_DIR", QCoreApplication::applicationDirPath()))
            .filePath(QStringLiteral("yanlan-ledger"));
    QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + " has not been built"));

    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("Sys.dat"));
    if (fileBefore)
        QVERIFY(writeAll(path, "not to be replaced"));
    const QByteArray before = readAll(path);

    QProcess process;
    process.setWorkingDirectory(work.path());
    process.start(tool, arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    QVERIFY(process.waitForFinished(-1));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);

    if (succeeds) {
        QCOMPARE(process.exitCode(), 0);
        Ledger ledger;
        QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
        LedgerRows rows;
        QString error;
        QVERIFY2(ledger.select(QStringLiteral("SELECT COUNT(*) AS n FROM tAccount"), rows, &error),
                 qPrintable(error));
        QCOMPARE(rows.integer(0, "n"), 3);
        // every account trades by the rules, or none does
        QVERIFY2(ledger.select(QStringLiteral("SELECT COUNT(*) AS n FROM tRule WHERE Enabled=1 AND "
                                              "CommissionRate=0.025 AND MinCommission=5"),
                               rows, &error),
                 qPrintable(error));
        QCOMPARE(rows.integer(0, "n"), arguments.contains("--rules") ? 3 : 0);
    } else {
        QVERIFY2(process.exitCode() != 0, process.readAllStandardOutput().constData());
        QVERIFY2(!process.readAllStandardError().isEmpty(), "a refusal says why");
        QCOMPARE(QFileInfo::exists(path), fileBefore);
        QCOMPARE(readAll(path), before);
        QCOMPARE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 fileBefore ? QStringList{"Sys.dat"} : QStringList{});
    }
}

namespace {

// Runs statements on a connection of its own, outside the Ledger.
bool runRaw(const QString &path, const QStringList &statements, QStringList *firstColumn = nullptr)
{
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &sql : statements) {
            if (!ok)
                break;
            ok = q.exec(sql);
            while (ok && firstColumn && q.next())
                *firstColumn << q.value(0).toString();
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

// SQLite counts every change of the file in its header (offset 24).
QByteArray changeCounter(const QString &path)
{
    return readAll(path).mid(24, 4);
}

} // namespace

void TestStorageLedger::olderLedgerGetsItsIndexesOnce_data()
{
    QTest::addColumn<QStringList>("olderIndexes");
    QTest::newRow("no indexes at all") << QStringList{};
    QTest::newRow("the earlier journal index") << QStringList{
        QStringLiteral("CREATE INDEX ix_tJXC_account_flag_code ON tJXC (Code, flag, GP)")};
}

void TestStorageLedger::olderLedgerGetsItsIndexesOnce()
{
    QFETCH(QStringList, olderIndexes);

    // the four tables as an older copy of the program left them, with trades in them
    const QString path = freshPath();
    QStringList older{
        QStringLiteral("CREATE TABLE tUser (code TEXT, pwd TEXT)"),
        QStringLiteral("CREATE TABLE tAccount (Code INTEGER, Name TEXT, YE NUMERIC, Init NUMERIC)"),
        QStringLiteral("CREATE TABLE tStore (CODE INTEGER, GP TEXT, SL INTEGER, CBJ NUMERIC)"),
        QStringLiteral(
            "CREATE TABLE tJXC (AutoID INTEGER PRIMARY KEY AUTOINCREMENT, Code SMALLINT,"
            " GP VARCHAR(50) COLLATE NOCASE, sl INTEGER, dj DECIMAL(19,4), je DECIMAL(19,4),"
            " cbj DECIMAL(19,4), memo VARCHAR(255), dtDate DATETIME, flag SMALLINT,"
            " GPName VARCHAR(255))")};
    older << olderIndexes << QStringLiteral("BEGIN");
    for (int i = 0; i < 300; ++i)
        older << QStringLiteral("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag,dtDate) VALUES "
                                "(%1,'sz%2','股票',100,10,1000,%3,'2026-12-01 10:00:00')")
                     .arg(1 + i % 3)
                     .arg(i % 40, 6, 10, QLatin1Char('0'))
                     .arg(1 + i % 2);
    older << QStringLiteral("COMMIT");
    QVERIFY(runRaw(path, older));
    const QString rowsSql =
        QStringLiteral("SELECT count(*)||'/'||sum(AutoID)||'/'||sum(je) FROM tJXC");
    QStringList before;
    QVERIFY(runRaw(path, {rowsSql}, &before));

    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    ledger.close();

    QStringList indexes;
    QVERIFY(runRaw(path,
                   {QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND "
                                   "name NOT LIKE 'sqlite%' ORDER BY name")},
                   &indexes));
    QCOMPARE(
        indexes,
        QStringList(
            {QStringLiteral("ix_tJXC_account_date"), QStringLiteral("ix_tJXC_valuation"),
             QStringLiteral("ix_tOrderFill_order"), QStringLiteral("ix_tOrder_account_placed"),
             QStringLiteral("ix_tOrder_state_code"), QStringLiteral("ix_tStore_account_code")}));
    QStringList after;
    QVERIFY(runRaw(path, {rowsSql}, &after));
    QCOMPARE(after, before);
    // what the valuation reads of the journal comes from the index alone
    QStringList plan;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        for (const QString &sql :
             {QStringLiteral("SELECT SUM(IIF(SL IS NULL,0,SL)),SUM(IIF(JE IS NULL,0,JE)) FROM tJXC "
                             "WHERE code=1 AND flag=1 AND GP='sz000001'"),
              QStringLiteral(
                  "SELECT SUM(IIF(SL IS NULL,0,SL)),SUM((IIF(DJ IS NULL,0,DJ)-IIF(CBJ IS "
                  "NULL,0,CBJ))*IIF(SL IS NULL,0,SL)) FROM tJXC WHERE code=1 AND flag=2 AND "
                  "GP='sz000001'"),
              QStringLiteral("SELECT distinct GP,GPNAME FROM tJXC WHERE code=1 and flag=1")}) {
            QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
            QString steps;
            while (q.next())
                steps += q.value(3).toString() + QLatin1Char(' ');
            plan << steps;
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plan"));
    QCOMPARE(plan.size(), 3);
    for (const QString &steps : plan)
        QVERIFY2(steps.contains(QStringLiteral("COVERING INDEX ix_tJXC_valuation")),
                 qPrintable(steps));

    // opened again, a ledger that is up to date is not written to
    const QByteArray counter = changeCounter(path);
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    ledger.close();
    QCOMPARE(changeCounter(path), counter);
}

// A statement that runs long hands the thread to the wait hook now and then, and its
// result is whole.
void TestStorageLedger::longStatementLetsTheScreenIn()
{
    const QString path = freshPath();
    QString error;
    QVERIFY2(createLedgerFile(path, &error), qPrintable(error));
    Ledger ledger;
    QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));

    int calls = 0;
    setWaitHook([&calls] { ++calls; });
    LedgerRows rows;
    const bool ok =
        ledger.select(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                     "SELECT x+1 FROM n WHERE x<500000) SELECT count(*) FROM n"),
                      rows, &error);
    setWaitHook({});
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(rows.integer(0, 0), 500000);
    QVERIFY(calls > 0);

    // a short one does not
    calls = 0;
    setWaitHook([&calls] { ++calls; });
    QVERIFY(ledger.select(QStringLiteral("SELECT count(*) FROM tAccount"), rows, &error));
    setWaitHook({});
    QCOMPARE(calls, 0);
}

// A ledger's version (user_version) is the number of upgrade steps it has taken. A table of a
// step it has taken that is missing was lost: the ledger is refused and left as it is, never
// given an empty table in its place. What a ledger of no version (an older one) or of an earlier
// one lacks is made, and so are lost indexes and triggers.
void TestStorageLedger::versionKeepsWhatTheLedgerHas_data()
{
    QTest::addColumn<QStringList>("damage"); // run on a fresh ledger
    QTest::addColumn<QString>("refusal");    // empty: it opens
    QTest::addColumn<int>("version");        // after opening

    const int current = ledgerLayoutVersion();
    QTest::newRow("fresh ledger") << QStringList{} << "" << current;
    QTest::newRow("orders lost") << QStringList{"DROP TABLE tOrder"}
                                 << "%1 已损坏:缺少表 tOrder(版本 " + QString::number(current) +
                                        " 的账本应该有"
                                 << current;
    QTest::newRow("two tables lost") << QStringList{"DROP TABLE tWatch", "DROP TABLE tDaily"}
                                     << "%1 已损坏:缺少表 tDaily、tWatch" << current;
    QTest::newRow("index lost") << QStringList{"DROP INDEX ix_tOrder_state_code"} << "" << current;
    QTest::newRow("trigger lost") << QStringList{"DROP TRIGGER tJXC_deletes_its_fee"} << ""
                                  << current;
    QTest::newRow("older ledger, no version")
        << QStringList{"PRAGMA user_version=0", "DROP TABLE tOrder", "DROP TABLE tDaily"} << ""
        << current;
    QTest::newRow("earlier version lacks a later table")
        << QStringList{"PRAGMA user_version=3", "DROP TABLE tOrder"} << "" << current;
    QTest::newRow("earlier version lost one of its tables")
        << QStringList{"PRAGMA user_version=3", "DROP TABLE tDaily"}
        << "%1 已损坏:缺少表 tDaily(版本 3 的账本应该有" << 3;
    QTest::newRow("later version keeps its number")
        << QStringList{"PRAGMA user_version=99"} << "" << 99;
}

void TestStorageLedger::versionKeepsWhatTheLedgerHas()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, refusal);
    QFETCH(int, version);

    const QString path = freshPath();
    QString error;
    QVERIFY2(createLedgerFile(path, &error), qPrintable(error));
    QVERIFY(runRaw(path, damage));
    const QByteArray before = readAll(path);

    Ledger ledger;
    QCOMPARE(ledger.open(path), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY2(ledger.openError().startsWith(refusal.arg(path)), qPrintable(ledger.openError()));
        QCOMPARE(readAll(path), before);
    } else {
        ledger.close();
        // everything of the layout is there
        QStringList names;
        QVERIFY(runRaw(path, {QStringLiteral("SELECT name FROM sqlite_master")}, &names));
        for (const LedgerObject &object : ledgerLayout())
            QVERIFY2(names.contains(object.name), qPrintable(object.name));
    }
    QStringList found;
    QVERIFY(runRaw(path, {QStringLiteral("PRAGMA user_version")}, &found));
    QCOMPARE(found, QStringList{QString::number(version)});
}

// The watchlist's names were once stored as the feed padded them ("万 科Ａ"); a ledger whose
// version is below the step that rewrites them gets them as people read them, once: a name
// written afterwards is left as it is.
void TestStorageLedger::watchlistNamesAreRewrittenReadableOnce()
{
    const QString path = freshPath();
    QString error;
    QVERIFY2(createLedgerFile(path, &error), qPrintable(error));
    // the ledgers made before the step: seven steps taken
    constexpr int BeforeTheStep = 7;
    QVERIFY(runRaw(path, {QStringLiteral("INSERT INTO tWatch (GP,GPName,Seq) VALUES "
                                         "('sz000002','万 科Ａ',1),('sh600000','浦发银行',2),"
                                         "('sz000725','京东方Ａ',3),('sz000004','*ＳＴ国　华',4)"),
                          QStringLiteral("PRAGMA user_version=%1").arg(BeforeTheStep)}));
    {
        Ledger ledger;
        QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    }
    QStringList names;
    QVERIFY(runRaw(path, {QStringLiteral("SELECT GPName FROM tWatch ORDER BY Seq")}, &names));
    QCOMPARE(names, (QStringList{"万科A", "浦发银行", "京东方A", "*ST国华"}));

    // at the current version the step is not run again
    QVERIFY(runRaw(path, {QStringLiteral("UPDATE tWatch SET GPName='万 科Ａ' WHERE Seq=1")}));
    {
        Ledger ledger;
        QVERIFY2(ledger.open(path), qPrintable(ledger.openError()));
    }
    QStringList first;
    QVERIFY(runRaw(path, {QStringLiteral("SELECT GPName FROM tWatch WHERE Seq=1")}, &first));
    QCOMPARE(first, QStringList{"万 科Ａ"});
}

QTEST_GUILESS_MAIN(TestStorageLedger)
#include "tst_storage_ledger.moc"
