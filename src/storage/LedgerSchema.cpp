#include "LedgerSchema.h"

#include "PasswordScrambler.h"
#include "common/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

namespace yanlan {

namespace {
std::atomic<int> g_schemaCounter{0};

const char *const SchemaStatements[] = {
    "PRAGMA journal_mode=DELETE",
    "BEGIN",
    "CREATE TABLE tUser (code TEXT COLLATE NOCASE PRIMARY KEY, pwd TEXT COLLATE NOCASE)",
    "CREATE TABLE tAccount (Code INTEGER PRIMARY KEY, Name TEXT COLLATE NOCASE,"
    " YE NUMERIC, Init NUMERIC)",
    "CREATE TABLE tStore (CODE INTEGER, GP TEXT COLLATE NOCASE, SL INTEGER, CBJ NUMERIC)",
    "CREATE TABLE tJXC (AutoID INTEGER PRIMARY KEY AUTOINCREMENT, Code SMALLINT,"
    " GP VARCHAR(50) COLLATE NOCASE, sl INTEGER, dj DECIMAL(19,4), je DECIMAL(19,4),"
    " cbj DECIMAL(19,4), memo VARCHAR(255) COLLATE NOCASE,"
    " dtDate DATETIME DEFAULT (strftime('%Y-%m-%d %H:%M:%S','now','localtime')),"
    " flag SMALLINT, GPName VARCHAR(255) COLLATE NOCASE)",
};

// Steps that bring an older ledger up to date, each safe to run on a ledger that
// has already taken it. Keep each step separate and named by what it adds.

// Trade rules per account and the costs of each trade, keyed by the journal row.
// Deleting a journal row (reinitialisation) takes its cost row with it.
const char *const TradeRuleStep[] = {
    "CREATE TABLE IF NOT EXISTS tRule (Code INTEGER PRIMARY KEY, Enabled INTEGER,"
    " CommissionRate NUMERIC, MinCommission NUMERIC, SessionsOnly INTEGER)",
    "CREATE TABLE IF NOT EXISTS tFee (JXCID INTEGER PRIMARY KEY, Commission DECIMAL(19,4),"
    " StampDuty DECIMAL(19,4), TransferFee DECIMAL(19,4))",
    "CREATE TRIGGER IF NOT EXISTS tJXC_deletes_its_fee AFTER DELETE ON tJXC"
    " BEGIN DELETE FROM tFee WHERE JXCID=OLD.AutoID; END",
};

// Indexes the reports read through. The valuation's statements are answered from the
// valuation index alone, without reading the journal's rows, however long it grows (it
// replaces the first journal index, which it begins with); the history reads the journal
// in time order.
const char *const ReportIndexStep[] = {
    "CREATE INDEX IF NOT EXISTS ix_tStore_account_code ON tStore (CODE, GP)",
    "CREATE INDEX IF NOT EXISTS ix_tJXC_valuation ON tJXC"
    " (Code, flag, GP, GPName, sl, je, dj, cbj, dtDate)",
    "CREATE INDEX IF NOT EXISTS ix_tJXC_account_date ON tJXC (Code, dtDate, AutoID)",
    "DROP INDEX IF EXISTS ix_tJXC_account_flag_code",
};

// The value of each account at the end of every day it was valued: one row per account
// and day ('yyyy-MM-dd'), the day's last valuation replacing the earlier ones.
const char *const DailyRecordStep[] = {
    "CREATE TABLE IF NOT EXISTS tDaily (Code INTEGER NOT NULL, Day TEXT NOT NULL COLLATE NOCASE,"
    " Assets NUMERIC, Cash NUMERIC, MarketValue NUMERIC, Capital NUMERIC, Benchmark NUMERIC,"
    " PRIMARY KEY (Code, Day))",
};

// What each position of an account trading by the rules cost, to the cent (the buys'
// amounts and costs, less what its sales took), and what each sale took of it: a position
// sold whole then realises exactly what the cash shows, which a cost price cannot promise.
// Deleting a position (reinitialisation) or a journal row takes its row with it.
const char *const PositionCostStep[] = {
    "CREATE TABLE IF NOT EXISTS tPositionCost (Code INTEGER NOT NULL, GP TEXT NOT NULL"
    " COLLATE NOCASE, Amount NUMERIC, PRIMARY KEY (Code, GP))",
    "CREATE TABLE IF NOT EXISTS tSaleCost (JXCID INTEGER PRIMARY KEY, Amount NUMERIC)",
    "CREATE TRIGGER IF NOT EXISTS tJXC_deletes_its_sale_cost AFTER DELETE ON tJXC"
    " BEGIN DELETE FROM tSaleCost WHERE JXCID=OLD.AutoID; END",
    "CREATE TRIGGER IF NOT EXISTS tStore_deletes_its_cost AFTER DELETE ON tStore"
    " BEGIN DELETE FROM tPositionCost WHERE Code=OLD.CODE AND GP=OLD.GP; END",
};

// What each account was worth at the previous trading day's close, as seen on a day it was
// valued: the positions then held at their previous close and the cash before the day's
// trades. 当日盈亏 is measured against it, whenever the last valuation took place.
const char *const DayStartStep[] = {
    "CREATE TABLE IF NOT EXISTS tDayStart (Code INTEGER NOT NULL, Day TEXT NOT NULL COLLATE NOCASE,"
    " Value NUMERIC, PRIMARY KEY (Code, Day))",
};

// The watchlist (自选股), one list shared by the three accounts: each security once, with
// the name it was added under, in the order the user gave (Seq ascending).
const char *const WatchlistStep[] = {
    "CREATE TABLE IF NOT EXISTS tWatch (GP TEXT NOT NULL COLLATE NOCASE PRIMARY KEY,"
    " GPName TEXT COLLATE NOCASE, Seq INTEGER NOT NULL)",
};

// The watchlist's names as people read them ("万科A", not the feed's padded "万 科Ａ" the first
// versions stored): without blanks (ASCII and ideographic), full-width ASCII as ASCII, as
// readableName gives them. A step of data alone: it runs on a ledger whose version is below it.
// SQLite's parser takes only so many nested calls: the rewrite is a few statements, each of a
// part of the characters.
const std::vector<std::string> ReadableWatchNames = [] {
    constexpr int CharactersAStatement = 16;
    std::vector<std::string> statements;
    std::string expression = "replace(replace(GPName,' ',''),'\u3000','')";
    int nested = 0;
    for (char16_t wide = 0xFF01; wide <= 0xFF5E; ++wide) {
        const std::string from = QString(QChar(wide)).toStdString();
        std::string to(1, static_cast<char>(wide - 0xFF01 + 0x21));
        if (to == "'")
            to = "''";
        expression = "replace(" + expression + ",'" + from + "','" + to + "')";
        if (++nested == CharactersAStatement || wide == 0xFF5E) {
            statements.push_back("UPDATE tWatch SET GPName=" + expression +
                                 " WHERE GPName IS NOT NULL");
            expression = "GPName";
            nested = 0;
        }
    }
    return statements;
}();
const std::vector<const char *> ReadableWatchNameStep = [] {
    std::vector<const char *> statements;
    for (const std::string &statement : ReadableWatchNames)
        statements.push_back(statement.c_str());
    return statements;
}();

// Of each recorded day of an account: the benchmark's close of the trading day before (where
// 基准收益率 starts from), and whether the day's row of tDaily is its close (1), written from the
// market's daily history once the day was over, or still the day's live value (0).
const char *const DayCloseStep[] = {
    "CREATE TABLE IF NOT EXISTS tDayClose (Code INTEGER NOT NULL, Day TEXT NOT NULL COLLATE NOCASE,"
    " BenchmarkPrev NUMERIC, Closed INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (Code, Day))",
};

// Orders that wait for their price. Side 1 buys, 2 sells; State 0 waiting (已报), 1 filled
// (已成), 2 cancelled (已撤), 3 refused after placement (废单). A waiting buy holds Frozen
// yuan of the account's cash, a waiting sell its Quantity shares; nothing else is frozen.
// Day is the trading day the order was placed on ('yyyy-MM-dd'); JXCID the journal row of
// its fill.
const char *const WaitingOrderStep[] = {
    "CREATE TABLE IF NOT EXISTS tOrder (OrderID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Code INTEGER NOT NULL, GP TEXT NOT NULL COLLATE NOCASE, GPName TEXT COLLATE NOCASE,"
    " Side INTEGER NOT NULL, Price NUMERIC NOT NULL, Quantity INTEGER NOT NULL,"
    " Frozen NUMERIC NOT NULL DEFAULT 0, Placed TEXT NOT NULL, Day TEXT NOT NULL,"
    " State INTEGER NOT NULL DEFAULT 0, FillPrice NUMERIC, JXCID INTEGER, Remark TEXT,"
    " Finished TEXT)",
    "CREATE INDEX IF NOT EXISTS ix_tOrder_state_code ON tOrder (State, GP, OrderID)",
    "CREATE INDEX IF NOT EXISTS ix_tOrder_account_placed ON tOrder (Code, Placed, OrderID)",
};

// Orders that fill in parts, and the exchanges' market types. Filled and FillAmount are the
// shares and the amount (each fill's to the cent) filled so far and FillPrice their average;
// Kind the order's type (0 limit, 1-5 the exchanges' market types); Ahead the shares before a
// waiting order in its price's queue, -1 until it has met the book. Each fill is a journal row
// of its own, listed in tOrderFill with its shares and price; an order filled before is carried
// over as its one fill. Deleting a journal row takes its fill row with it.
const char *const PartialFillStep[] = {
    "ALTER TABLE tOrder ADD COLUMN Filled INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE tOrder ADD COLUMN FillAmount NUMERIC NOT NULL DEFAULT 0",
    "ALTER TABLE tOrder ADD COLUMN Kind INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE tOrder ADD COLUMN Ahead INTEGER NOT NULL DEFAULT 0",
    "CREATE TABLE IF NOT EXISTS tOrderFill (JXCID INTEGER PRIMARY KEY, OrderID INTEGER NOT NULL,"
    " Quantity INTEGER NOT NULL, Price NUMERIC NOT NULL)",
    "CREATE INDEX IF NOT EXISTS ix_tOrderFill_order ON tOrderFill (OrderID, JXCID)",
    "CREATE TRIGGER IF NOT EXISTS tJXC_deletes_its_order_fill AFTER DELETE ON tJXC"
    " BEGIN DELETE FROM tOrderFill WHERE JXCID=OLD.AutoID; END",
    "INSERT OR IGNORE INTO tOrderFill (JXCID,OrderID,Quantity,Price) SELECT JXCID,OrderID,"
    "Quantity,FillPrice FROM tOrder WHERE State=1 AND JXCID IS NOT NULL",
    "UPDATE tOrder SET Filled=Quantity,FillAmount=round(Quantity*FillPrice,2)"
    " WHERE State=1 AND Filled=0",
};

// Dividends and bonus issues credited to the accounts that held the security at the record
// date's close: one row per account, security, record date and kind (1 红利 in cash, Amount
// yuan; 2 送股 and 3 转增, Quantity shares sellable from Due, the listing date); Held is the
// holding at the record date, Per10 what 10 shares received, Due the pay or listing date.
// The key makes a second credit of the same event impossible. tDividendTax keeps the
// holding-period tax a sale on a rules account paid on the dividends of the shares it sold,
// keyed by the sale's journal row. Deleting a position (reinitialisation) or a journal row
// takes its rows with it.
const char *const CorporateActionStep[] = {
    "CREATE TABLE IF NOT EXISTS tDividend (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Code INTEGER NOT NULL, GP TEXT NOT NULL COLLATE NOCASE, GPName TEXT COLLATE NOCASE,"
    " Kind INTEGER NOT NULL, RecordDate TEXT NOT NULL, ExDate TEXT NOT NULL, Due TEXT NOT NULL,"
    " Held INTEGER NOT NULL, Per10 NUMERIC NOT NULL, Quantity INTEGER NOT NULL DEFAULT 0,"
    " Amount NUMERIC NOT NULL DEFAULT 0, Booked TEXT NOT NULL,"
    " UNIQUE (Code, GP, RecordDate, Kind))",
    "CREATE TABLE IF NOT EXISTS tDividendTax (JXCID INTEGER PRIMARY KEY, Amount NUMERIC)",
    "CREATE TRIGGER IF NOT EXISTS tJXC_deletes_its_dividend_tax AFTER DELETE ON tJXC"
    " BEGIN DELETE FROM tDividendTax WHERE JXCID=OLD.AutoID; END",
    "CREATE TRIGGER IF NOT EXISTS tStore_deletes_its_dividends AFTER DELETE ON tStore"
    " BEGIN DELETE FROM tDividend WHERE Code=OLD.CODE AND GP=OLD.GP; END",
};

struct SchemaStep
{
    const char *const *statements;
    int count;
    // the objects the step makes ("table.column" for a column it adds); the step runs when one
    // of them is missing
    QStringList objects;
};

QList<SchemaStep> upgradeSteps()
{
    return {
        {ReportIndexStep,
         int(std::size(ReportIndexStep)),
         {QStringLiteral("ix_tstore_account_code"), QStringLiteral("ix_tjxc_valuation"),
          QStringLiteral("ix_tjxc_account_date")}},
        {TradeRuleStep,
         int(std::size(TradeRuleStep)),
         {QStringLiteral("trule"), QStringLiteral("tfee"), QStringLiteral("tjxc_deletes_its_fee")}},
        {DailyRecordStep, int(std::size(DailyRecordStep)), {QStringLiteral("tdaily")}},
        {PositionCostStep,
         int(std::size(PositionCostStep)),
         {QStringLiteral("tpositioncost"), QStringLiteral("tsalecost"),
          QStringLiteral("tjxc_deletes_its_sale_cost"), QStringLiteral("tstore_deletes_its_cost")}},
        {DayStartStep, int(std::size(DayStartStep)), {QStringLiteral("tdaystart")}},
        {WatchlistStep, int(std::size(WatchlistStep)), {QStringLiteral("twatch")}},
        {WaitingOrderStep,
         int(std::size(WaitingOrderStep)),
         {QStringLiteral("torder"), QStringLiteral("ix_torder_state_code"),
          QStringLiteral("ix_torder_account_placed")}},
        {ReadableWatchNameStep.data(), int(ReadableWatchNameStep.size()), {}},
        {DayCloseStep, int(std::size(DayCloseStep)), {QStringLiteral("tdayclose")}},
        {PartialFillStep,
         int(std::size(PartialFillStep)),
         {QStringLiteral("torderfill"), QStringLiteral("ix_torderfill_order"),
          QStringLiteral("tjxc_deletes_its_order_fill"), QStringLiteral("torder.filled"),
          QStringLiteral("torder.fillamount"), QStringLiteral("torder.kind"),
          QStringLiteral("torder.ahead")}},
        {CorporateActionStep,
         int(std::size(CorporateActionStep)),
         {QStringLiteral("tdividend"), QStringLiteral("tdividendtax"),
          QStringLiteral("tjxc_deletes_its_dividend_tax"),
          QStringLiteral("tstore_deletes_its_dividends")}},
    };
}

QString sqlError(const QSqlQuery &q)
{
    const QString text = q.lastError().databaseText();
    return text.isEmpty() ? q.lastError().text() : text;
}

// The tables a step makes, as the layout spells them.
QStringList tablesOfStep(const SchemaStep &step)
{
    static const QRegularExpression create(
        QStringLiteral("^CREATE TABLE (?:IF NOT EXISTS )?(\\w+)"));
    QStringList tables;
    for (int i = 0; i < step.count; ++i) {
        const QRegularExpressionMatch m = create.match(QString::fromUtf8(step.statements[i]));
        if (m.hasMatch())
            tables << m.captured(1);
    }
    return tables;
}

// The columns of the table's primary key, in the key's order; none when it has no key.
QStringList primaryKeyColumns(sqlite3 *db, const QString &table)
{
    QStringList columns;
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = "SELECT name FROM pragma_table_info(?1) WHERE pk>0 ORDER BY pk";
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement, nullptr) ==
        SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    return columns;
}

// The ledger's version: the number of upgrade steps it has taken (0 for a ledger made before
// versions were kept).
bool readVersion(QSqlDatabase &db, int *version, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
        *error = sqlError(q);
        return false;
    }
    *version = q.value(0).toInt();
    return true;
}

// Whether `sql` adds a column ("ALTER TABLE t ADD COLUMN c ...") that the table has already.
bool columnAddedAlready(QSqlDatabase &db, const QString &sql)
{
    static const QRegularExpression alter(QStringLiteral("^ALTER TABLE (\\w+) ADD COLUMN (\\w+)"));
    const QRegularExpressionMatch m = alter.match(sql);
    if (!m.hasMatch())
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE"));
    q.addBindValue(m.captured(1));
    q.addBindValue(m.captured(2));
    return q.exec() && q.next();
}

// Whether `object` names a column ("table.column") that its table has.
bool columnPresent(QSqlDatabase &db, const QString &object)
{
    const qsizetype dot = object.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM pragma_table_info(?) WHERE name=? COLLATE NOCASE"));
    q.addBindValue(object.left(dot));
    q.addBindValue(object.mid(dot + 1));
    return q.exec() && q.next();
}

} // namespace

int ledgerLayoutVersion()
{
    return int(upgradeSteps().size());
}

QList<LedgerTableKey> addedTableKeys()
{
    // read from the layout made afresh in memory: the statements are the one place it is written
    static const QList<LedgerTableKey> keys = [] {
        QList<LedgerTableKey> found;
        sqlite3 *db = nullptr;
        if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
            sqlite3_close(db);
            return found;
        }
        for (const char *sql : SchemaStatements)
            sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        for (const SchemaStep &step : upgradeSteps()) {
            for (int i = 0; i < step.count; ++i)
                sqlite3_exec(db, step.statements[i], nullptr, nullptr, nullptr);
        }
        for (const SchemaStep &step : upgradeSteps()) {
            for (const QString &table : tablesOfStep(step))
                found.append({table, primaryKeyColumns(db, table)});
        }
        sqlite3_close(db);
        return found;
    }();
    return keys;
}

QStringList originalLedgerTables()
{
    return {QStringLiteral("tUser"), QStringLiteral("tAccount"), QStringLiteral("tStore"),
            QStringLiteral("tJXC")};
}

QStringList tablesMissingForVersion(const QStringList &present, int version)
{
    QStringList missing;
    const QList<SchemaStep> steps = upgradeSteps();
    for (int i = 0; i < steps.size() && i < version; ++i) {
        for (const QString &table : tablesOfStep(steps.at(i))) {
            if (!present.contains(table, Qt::CaseInsensitive))
                missing << table;
        }
    }
    return missing;
}

QString notALedgerText(const QString &path)
{
    return QStringLiteral("%1 不是账本:没有 %2 表")
        .arg(path, originalLedgerTables().join(QStringLiteral("、")));
}

QString missingTablesText(const QString &path, const QStringList &tables, int version)
{
    QString text =
        QStringLiteral("%1 已损坏:缺少表 %2").arg(path, tables.join(QStringLiteral("、")));
    if (version > 0)
        text += QStringLiteral("(版本 %1 的账本应该有,不会以空表代替)").arg(version);
    return text;
}

QList<LedgerObject> ledgerLayout()
{
    QStringList statements;
    for (const char *s : SchemaStatements)
        statements << QString::fromUtf8(s);
    for (const SchemaStep &step : upgradeSteps()) {
        for (int i = 0; i < step.count; ++i)
            statements << QString::fromUtf8(step.statements[i]);
    }
    static const QRegularExpression create(
        QStringLiteral("^CREATE (?:UNIQUE )?(TABLE|INDEX|TRIGGER) (?:IF NOT EXISTS )?(\\w+)"));
    static const QRegularExpression drop(
        QStringLiteral("^DROP (TABLE|INDEX|TRIGGER) (?:IF EXISTS )?(\\w+)"));
    QList<LedgerObject> objects;
    for (const QString &sql : std::as_const(statements)) {
        if (const QRegularExpressionMatch m = create.match(sql); m.hasMatch()) {
            objects.append({m.captured(1).toLower(), m.captured(2)});
        } else if (const QRegularExpressionMatch m = drop.match(sql); m.hasMatch()) {
            objects.removeIf([&](const LedgerObject &o) {
                return o.name.compare(m.captured(2), Qt::CaseInsensitive) == 0;
            });
        }
    }
    return objects;
}

LedgerUpgrade upgradeLedgerSchema(QSqlDatabase &db)
{
    LedgerUpgrade result;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master"))) {
        result.error = sqlError(q);
        return result;
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toLower();
    q.finish();
    if (!readVersion(db, &result.version, &result.error))
        return result;
    // what the version says is there and is not has been lost: an empty table would hide it
    result.missingTables = tablesMissingForVersion(present, result.version);
    if (!result.missingTables.isEmpty())
        return result;

    QStringList statements;
    const QList<SchemaStep> steps = upgradeSteps();
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const SchemaStep &step = steps.at(i);
        // a step that makes objects runs when one is missing; a step of data alone when the
        // ledger's version is below it
        bool complete = !step.objects.isEmpty() || result.version > i;
        for (const QString &object : step.objects)
            complete = complete && (present.contains(object) || columnPresent(db, object));
        if (complete)
            continue;
        for (int i = 0; i < step.count; ++i)
            statements << QString::fromUtf8(step.statements[i]);
    }
    // a ledger of a later version keeps its number
    if (result.version < ledgerLayoutVersion())
        statements << QStringLiteral("PRAGMA user_version=%1").arg(ledgerLayoutVersion());
    if (statements.isEmpty())
        return result;
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        result.error = sqlError(q);
        return result;
    }
    for (const QString &sql : std::as_const(statements)) {
        // a column a step adds is there when the step ran before and lost another object
        if (columnAddedAlready(db, sql))
            continue;
        if (!q.exec(sql)) {
            result.error = sqlError(q);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return result;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        result.error = sqlError(q);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    }
    return result;
}

namespace {

// Why no ledger can be made at path, or an empty text.
QString unusableNewLedgerPath(const QString &path)
{
    if (QFileInfo::exists(path))
        return QStringLiteral("%1 已存在,不会覆盖它").arg(path);
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir())
        return QStringLiteral("文件夹 %1 不存在").arg(folder.filePath());
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("不能在文件夹 %1 中写入:%2")
            .arg(folder.filePath(),
                 errno == EROFS ? QStringLiteral("文件系统只读") : QStringLiteral("没有权限"));
    return {};
}

// Everything a new ledger is made of: its tables, the user, the three accounts at their
// initial capital, every upgrade step, and the A-share rules when chosen; one transaction.
QStringList newLedgerStatements(bool tradeByRules)
{
    QStringList statements;
    for (const char *s : SchemaStatements)
        statements << QString::fromUtf8(s);
    statements << QStringLiteral("INSERT INTO tUser (code,pwd) VALUES ('Admin',%1)")
                      .arg(sqlLiteral(scrambleTypedPassword(InitialPassword)));
    statements << QStringLiteral("INSERT INTO tAccount (Code,Name,YE,Init) VALUES "
                                 "(1,'短线试验',%1,%1),"
                                 "(2,'中线操作',%1,%1),"
                                 "(3,'长线投资',%1,%1)")
                      .arg(InitialCapital);
    for (const SchemaStep &step : upgradeSteps()) {
        for (int i = 0; i < step.count; ++i)
            statements << QString::fromUtf8(step.statements[i]);
    }
    statements << QStringLiteral("PRAGMA user_version=%1").arg(ledgerLayoutVersion());
    if (tradeByRules)
        statements << QStringLiteral("INSERT INTO tRule (Code,Enabled,CommissionRate,"
                                     "MinCommission,SessionsOnly) VALUES "
                                     "(1,1,%1,%2,0),(2,1,%1,%2,0),(3,1,%1,%2,0)")
                          .arg(QString::number(DefaultCommissionRate),
                               QString::number(DefaultMinCommission));
    statements << QStringLiteral("COMMIT");
    return statements;
}

} // namespace

bool createLedgerFile(const QString &path, QString *error, bool tradeByRules)
{
    const QString unusable = unusableNewLedgerPath(path);
    if (!unusable.isEmpty()) {
        if (error)
            *error = unusable;
        return false;
    }
    const QString connection = QStringLiteral("yanlan-schema-%1").arg(++g_schemaCounter);
    bool ok = true;
    QString message;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            ok = false;
            message = QStringLiteral("%1: %2").arg(path, db.lastError().text());
        } else {
            QSqlQuery q(db);
            for (const QString &sql : newLedgerStatements(tradeByRules)) {
                if (!q.exec(sql)) {
                    ok = false;
                    message = q.lastError().text();
                    break;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok) {
        QFile::remove(path);
        if (error)
            *error = message;
    }
    return ok;
}

} // namespace yanlan
