#include "LedgerSchema.h"

#include "PasswordScrambler.h"
#include "common/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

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

struct SchemaStep
{
    const char *const *statements;
    int count;
    // the objects the step makes; the step runs when one of them is missing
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
    };
}

QString sqlError(const QSqlQuery &q)
{
    const QString text = q.lastError().databaseText();
    return text.isEmpty() ? q.lastError().text() : text;
}

} // namespace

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

QString upgradeLedgerSchema(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master")))
        return sqlError(q);
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toLower();
    q.finish();

    QStringList statements;
    for (const SchemaStep &step : upgradeSteps()) {
        bool complete = true;
        for (const QString &object : step.objects)
            complete = complete && present.contains(object);
        if (complete)
            continue;
        for (int i = 0; i < step.count; ++i)
            statements << QString::fromUtf8(step.statements[i]);
    }
    if (statements.isEmpty())
        return {};
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return sqlError(q);
    for (const QString &sql : std::as_const(statements)) {
        if (!q.exec(sql)) {
            QString error = sqlError(q);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return error;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        QString error = sqlError(q);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return error;
    }
    return {};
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
