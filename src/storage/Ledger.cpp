#include "Ledger.h"

#include "LedgerFailure.h"
#include "LedgerSchema.h"
#include "common/Waiting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <sqlite3.h>

#include <atomic>
#include <cstring>

namespace yanlan {

namespace {

std::atomic<int> g_connectionCounter{0};

// The cause in the user's words first, then the engine's text.
QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    bool known = false;
    const int code = error.nativeErrorCode().toInt(&known);
    return ledgerFailureDetail(known ? code : SQLITE_ERROR, text);
}

// format(date, "yyyymmdd"): the date part of a stored date-time as text in the
// given picture (yyyy, mm, dd, hh, nn, ss). Stored dates read 'YYYY-MM-DD HH:MM:SS'.
void formatFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (argc != 2 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const char *value = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const char *picture = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!value || !picture) {
        sqlite3_result_null(context);
        return;
    }
    const std::size_t length = std::strlen(value);
    auto part = [&](std::size_t from, std::size_t count) {
        std::string s;
        for (std::size_t i = from; i < from + count; ++i)
            s += i < length ? value[i] : '0';
        return s;
    };
    std::string out;
    const std::string pic(picture);
    for (std::size_t i = 0; i < pic.size();) {
        auto starts = [&](const char *token) {
            return strncasecmp(pic.c_str() + i, token, std::strlen(token)) == 0;
        };
        if (starts("yyyy")) {
            out += part(0, 4);
            i += 4;
        } else if (starts("mm")) {
            out += part(5, 2);
            i += 2;
        } else if (starts("dd")) {
            out += part(8, 2);
            i += 2;
        } else if (starts("hh")) {
            out += part(11, 2);
            i += 2;
        } else if (starts("nn")) {
            out += part(14, 2);
            i += 2;
        } else if (starts("ss")) {
            out += part(17, 2);
            i += 2;
        } else {
            out += pic[i];
            ++i;
        }
    }
    sqlite3_result_text(context, out.c_str(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Called by the engine every few thousand steps of a statement: a long one lets the
// screen repaint meanwhile. Never cancels the statement.
int duringStatement(void *)
{
    whileWaiting();
    return 0;
}

constexpr int StepsBetweenWaitCalls = 20000;
// A journal of a million trades takes some 180 MB. A page cache of 32 MB keeps the index
// pages a valuation reads; the first 64 MB of the file are read through a memory map. Both
// count in the program's memory, so neither covers the whole file.
constexpr const char *CacheSettings[] = {"PRAGMA cache_size=-32768", "PRAGMA mmap_size=67108864"};

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

// Why the file at path is no ledger when its first read fails: the path, the cause in the user's
// words and the engine's text.
QString unreadableText(const QString &path, int code, const QString &engineText)
{
    return QStringLiteral("%1:%2").arg(path, ledgerFailureDetail(code, engineText));
}

// The four original tables are there and the tables the ledger's version promises; then the
// ledger is brought up to date. Returns why it cannot be used, or an empty text.
QString checkAndUpgrade(QSqlDatabase &db, const QString &path)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
        const QSqlError error = q.lastError();
        bool known = false;
        const int code = error.nativeErrorCode().toInt(&known);
        return unreadableText(path, known ? code : SQLITE_ERROR,
                              error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }
    QStringList present;
    while (q.next())
        present << q.value(0).toString();
    q.finish();
    QStringList missing;
    for (const QString &table : originalLedgerTables()) {
        if (!present.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    if (missing == originalLedgerTables())
        return notALedgerText(path);
    if (!missing.isEmpty())
        return missingTablesText(path, missing, 0);
    // tables and indexes added since the first layout are created on opening
    const LedgerUpgrade upgrade = upgradeLedgerSchema(db);
    if (!upgrade.missingTables.isEmpty())
        return missingTablesText(path, upgrade.missingTables, upgrade.version);
    if (!upgrade.error.isEmpty())
        return QStringLiteral("%1:不能把账本更新到当前版本\r%2").arg(path, upgrade.error);
    return {};
}

// Opens the connection on an existing file, sets it up for our statements and checks
// that the four tables are there (read-only: none of that is checked or changed). Returns
// why it is not a ledger, naming the file, or an empty text.
// Every QSqlDatabase and QSqlQuery made here is gone when it returns, so the caller
// can remove the connection on failure.
QString connectLedger(const QString &connectionName, const QString &file, bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    db.setConnectOptions(readOnly
                             ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=4000;QSQLITE_OPEN_READONLY")
                             : QStringLiteral("QSQLITE_BUSY_TIMEOUT=4000"));
    if (!db.open())
        return QStringLiteral("%1:%2").arg(file, engineMessage(db.lastError()));
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return QStringLiteral("the SQLite driver gave no handle");
    // double-quoted literals such as "yyyymmdd" are strings in our statements
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 1, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 1, nullptr);
    sqlite3_create_function(handle, "format", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            &formatFunction, nullptr, nullptr);
    for (const char *setting : CacheSettings)
        sqlite3_exec(handle, setting, nullptr, nullptr, nullptr);
    sqlite3_progress_handler(handle, StepsBetweenWaitCalls, &duringStatement, nullptr);
    if (readOnly) {
        // the first read tells a file that is no database, or one that cannot be read as it is
        if (sqlite3_exec(handle, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            return unreadableText(file, sqlite3_extended_errcode(handle),
                                  QString::fromUtf8(sqlite3_errmsg(handle)));
        return {};
    }
    return checkAndUpgrade(db, file);
}

} // namespace

// ---- LedgerRows ----

int LedgerRows::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant LedgerRows::value(int row, int column) const
{
    if (row < 0 || row >= m_rowCount || column < 0 || column >= stride())
        return {};
    const qsizetype at = qsizetype(row) * stride() + column;
    return at < m_cells.size() ? m_cells.at(at) : QVariant();
}

void LedgerRows::appendRow(const QVector<QVariant> &row)
{
    for (int i = 0; i < stride(); ++i)
        m_cells.append(row.value(i));
    ++m_rowCount;
}

QVariant LedgerRows::value(int row, const QString &column) const
{
    return value(row, columnIndex(column));
}

QString LedgerRows::text(int row, int column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

qint64 LedgerRows::integer(int row, int column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    return static_cast<qint64>(v.toDouble());
}

double LedgerRows::number(int row, int column) const
{
    const QVariant v = value(row, column);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString LedgerRows::text(int row, const QString &column) const
{
    return text(row, columnIndex(column));
}
qint64 LedgerRows::integer(int row, const QString &column) const
{
    return integer(row, columnIndex(column));
}
double LedgerRows::number(int row, const QString &column) const
{
    return number(row, columnIndex(column));
}

// ---- Ledger ----

Ledger::Ledger() : m_connectionName(QStringLiteral("yanlan-ledger-%1").arg(++g_connectionCounter))
{
    m_tracePath = qEnvironmentVariable("YANLAN_SQL_TRACE");
}

Ledger::~Ledger()
{
    close();
}

QString Ledger::defaultPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Sys.dat"));
}

bool Ledger::open(const QString &path)
{
    return openFile(path, false);
}

bool Ledger::openReadOnly(const QString &path)
{
    return openFile(path, true);
}

bool Ledger::openFile(const QString &path, bool readOnly)
{
    close();
    m_path = path;
    m_openError.clear();
    m_openError = unusableLedgerFile(path);
    if (!m_openError.isEmpty())
        return false;
    m_openError = connectLedger(m_connectionName, path, readOnly);
    if (!m_openError.isEmpty()) {
        // every handle on the connection is gone by now, so it can be removed cleanly
        close();
        return false;
    }
    return true;
}

void Ledger::close()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen()) {
                if (m_inTransaction)
                    db.rollback();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_inTransaction = false;
}

bool Ledger::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

QSqlDatabase Ledger::database() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

sqlite3 *Ledger::handle() const
{
    return isOpen() ? sqliteHandle(database()) : nullptr;
}

void Ledger::setBusyTimeout(int milliseconds)
{
    if (sqlite3 *handle = isOpen() ? sqliteHandle(database()) : nullptr)
        sqlite3_busy_timeout(handle, milliseconds);
}

void Ledger::report(const QString &sql)
{
    if (m_observer)
        m_observer(sql);
    if (!m_tracePath.isEmpty()) {
        QFile file(m_tracePath);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            // one statement a line, whatever line breaks the statement itself holds
            QString line = sql;
            line.replace(QLatin1String("\r\n"), QLatin1String(" "));
            line.replace(QLatin1Char('\r'), QLatin1Char(' '));
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            file.write(line.toUtf8() + '\n');
        }
    }
}

bool Ledger::select(const QString &sql, LedgerRows &rows, QString *error)
{
    rows = LedgerRows();
    // stepped on the engine's own statement: a valuation runs hundreds of these
    LedgerCursor cursor(*this);
    QString message;
    if (!cursor.open(sql, &message)) {
        if (error)
            *error = message;
        return false;
    }
    const int count = cursor.columnCount();
    QStringList columns;
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns << cursor.columnName(i);
    rows.setColumns(columns);
    while (cursor.next(&message)) {
        for (int i = 0; i < count; ++i)
            rows.appendCell(cursor.value(i));
        rows.endRow();
    }
    if (!message.isEmpty()) {
        if (error)
            *error = message;
        rows = LedgerRows();
        return false;
    }
    return true;
}

bool Ledger::execute(const QString &sql, QString *error)
{
    report(sql);
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("the ledger is not open");
        return false;
    }
    QSqlQuery q(database());
    if (!q.exec(sql)) {
        if (error)
            *error = engineMessage(q.lastError());
        return false;
    }
    return true;
}

bool Ledger::beginTransaction(QString *error)
{
    QSqlDatabase db = database();
    if (!db.isOpen() || !db.transaction()) {
        if (error)
            *error = db.isOpen() ? engineMessage(db.lastError())
                                 : QStringLiteral("the ledger is not open");
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Ledger::commitTransaction(QString *error)
{
    QSqlDatabase db = database();
    if (!m_inTransaction) {
        if (error)
            *error = QStringLiteral("no transaction is open");
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = engineMessage(db.lastError());
        db.rollback();
        // a commit that failed half-way may leave SQLite's transaction open
        if (sqlite3 *handle = sqliteHandle(db); handle && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
        return false;
    }
    m_inTransaction = false;
    return true;
}

void Ledger::rollbackTransaction()
{
    if (!m_inTransaction)
        return;
    QSqlDatabase db = database();
    db.rollback();
    if (sqlite3 *handle = sqliteHandle(db); handle && !sqlite3_get_autocommit(handle))
        sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    m_inTransaction = false;
}

// ---- LedgerCursor ----

LedgerCursor::~LedgerCursor()
{
    sqlite3_finalize(m_statement);
}

bool LedgerCursor::open(const QString &sql, QString *error)
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    m_ledger.report(sql);
    sqlite3 *db = m_ledger.handle();
    if (!db) {
        if (error)
            *error = QStringLiteral("the ledger is not open");
        return false;
    }
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_statement, nullptr) !=
        SQLITE_OK) {
        if (error)
            *error = ledgerFailureDetail(sqlite3_extended_errcode(db),
                                         QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        return false;
    }
    return true;
}

bool LedgerCursor::next(QString *error)
{
    if (!m_statement)
        return false;
    const int status = sqlite3_step(m_statement);
    if (status == SQLITE_ROW)
        return true;
    if (status != SQLITE_DONE && error) {
        sqlite3 *db = sqlite3_db_handle(m_statement);
        *error = ledgerFailureDetail(sqlite3_extended_errcode(db),
                                     QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    return false;
}

int LedgerCursor::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

int LedgerCursor::columnIndex(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i) {
        if (QString::fromUtf8(sqlite3_column_name(m_statement, i))
                .compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString LedgerCursor::columnName(int column) const
{
    return column >= 0 && column < columnCount()
               ? QString::fromUtf8(sqlite3_column_name(m_statement, column))
               : QString();
}

QVariant LedgerCursor::value(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT: return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                       sqlite3_column_bytes(m_statement, column)));
    default: return {};
    }
}

bool LedgerCursor::isNull(int column) const
{
    return column < 0 || column >= columnCount() ||
           sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 LedgerCursor::integer(int column) const
{
    if (isNull(column))
        return 0;
    if (sqlite3_column_type(m_statement, column) == SQLITE_FLOAT)
        return static_cast<qint64>(sqlite3_column_double(m_statement, column));
    return sqlite3_column_int64(m_statement, column);
}

double LedgerCursor::number(int column) const
{
    return isNull(column) ? 0.0 : sqlite3_column_double(m_statement, column);
}

QByteArrayView LedgerCursor::utf8(int column) const
{
    if (isNull(column))
        return {};
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QString LedgerCursor::text(int column) const
{
    const QByteArrayView bytes = utf8(column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

// ---- LedgerTransaction ----

LedgerTransaction::~LedgerTransaction()
{
    rollback();
}

bool LedgerTransaction::begin(QString *error)
{
    m_active = m_ledger.beginTransaction(error);
    return m_active;
}

bool LedgerTransaction::commit(QString *error)
{
    if (!m_active) {
        if (error)
            *error = QStringLiteral("no transaction is open");
        return false;
    }
    m_active = false;
    return m_ledger.commitTransaction(error);
}

void LedgerTransaction::rollback()
{
    if (m_active) {
        m_active = false;
        m_ledger.rollbackTransaction();
    }
}

} // namespace yanlan
