// A ledger of N journal rows (100,000 or 1,000,000) over 100 held stocks, all dated in the
// month the account page lists: the holdings valuation and the history query as the page
// opens them, each against the same statements stepped through the SQLite C API on the same
// connection, and the export of the history.
//
//   bench_ledger --fill PATH --rows N       makes the ledger (not timed)
//   bench_ledger --ledger PATH --rows N     measures; prints name_N: value lines
#include "BenchSupport.h"

#include "common/Dates.h"
#include "reports/GridExport.h"
#include "reports/HistoryModel.h"
#include "reports/HoldingsValuation.h"
#include "reports/TradeHistory.h"
#include "storage/Ledger.h"
#include "storage/LedgerSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

// The list must yield at least this many codes, and the journal cycles through all of them.
constexpr int StockCount = 100;
constexpr int Runs = 3;

// CPU time of every thread of this process, so time spent waiting is not counted.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Every row of every statement stepped and every column read as its type gives it: the
// least any reader of these statements can do.
qint64 stepRaw(sqlite3 *db, const QStringList &statements)
{
    qint64 seen = 0;
    for (const QString &sql : statements) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        // A statement that fails to prepare ends the whole process.
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "cannot prepare %s: %s\n", text.constData(), sqlite3_errmsg(db));
            std::exit(1);
        }
        const int columns = sqlite3_column_count(statement);
        // Stepping stops at the first result that is not a row, whether done or an error.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                // Values are summed into seen and returned. Text adds its byte length plus one
                // when the pointer is non-null; NULL and blob columns add nothing.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER: seen += sqlite3_column_int64(statement, c); break;
                case SQLITE_FLOAT: seen += qint64(sqlite3_column_double(statement, c)); break;
                case SQLITE_TEXT:
                    seen += sqlite3_column_bytes(statement, c) +
                            (sqlite3_column_text(statement, c) != nullptr);
                    break;
                default: break;
                }
            }
        }
        sqlite3_finalize(statement);
    }
    return seen;
}

// The journal in time order, as trades append to it: every day of the listed month before
// today, each day's trades spread over the session. Three buys to two sells, so every
// stock stays held.
bool fill(const QString &path, const QStringList &codes, int rows)
{
    QString error;
    if (!createLedgerFile(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    // A negative cache_size is in KiB, so -65536 means 64 MiB. One transaction wraps every insert
    // until the COMMIT below.
    sqlite3_exec(db, "PRAGMA cache_size=-65536; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    // Every row belongs to account 1, the account main queries, with a quantity of 100. The
    // placeholders take the code, name, price, amount, cbj, flag and time stamp.
    sqlite3_prepare_v2(db,
                       "INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,cbj,flag,dtDate) "
                       "VALUES (1,?,?,100,?,?,?,?,?)",
                       -1, &insert, nullptr);
    const QDate today = QDate::currentDate();
    const QDate first = historyRangeBegin(today);
    // At least 1, so a month that starts today still divides safely.
    const int days = std::max<qint64>(1, first.daysTo(today));
    // Ceiling division: 100,000 rows over 20 days gives 5,000 a day, and 100,001 gives 5,001.
    // Either way i / perDay stays below days, so every row is dated before today.
    const int perDay = (rows + days - 1) / days;
    QVector<QByteArray> names;
    for (const QString &code : codes)
        names << (QStringLiteral("股票") + code.mid(2)).toUtf8();
    for (int i = 0; i < rows; ++i) {
        // The stock cycles every row, and round counts passes over all 100. Rounds 0–2 of each
        // five buy and rounds 3–4 sell, and the price steps from 10.0 to 10.9 over ten rounds.
        const int s = i % StockCount;
        const int round = i / StockCount;
        const bool buy = round % 5 < 3;
        const double price = 10 + (round % 10) * 0.1;
        // Times spread over 19,800 s (5.5 h) from 09:30: with 5,000 a day, position 2,500 gives
        // 9,900 s, which is 12:15. The product is widened to qint64 first.
        const QDateTime when(first.addDays(i / perDay),
                             QTime(9, 30).addSecs(int(qint64(i % perDay) * 19800 / perDay)));
        const QByteArray gp = codes.at(s).toUtf8();
        const QByteArray stamp = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        // TRANSIENT because gp and stamp are rebuilt each row; names outlives the statement, so it
        // can be bound STATIC.
        sqlite3_bind_text(insert, 1, gp.constData(), int(gp.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, names.at(s).constData(), int(names.at(s).size()),
                          SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, price);
        sqlite3_bind_double(insert, 4, price * 100);
        // Buys leave cbj NULL, sells bind 10.0, and flag is 1 for a buy and 2 for a sell.
        if (buy)
            sqlite3_bind_null(insert, 5);
        else
            sqlite3_bind_double(insert, 5, 10.0);
        sqlite3_bind_int(insert, 6, buy ? 1 : 2);
        sqlite3_bind_text(insert, 7, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            std::fprintf(stderr, "cannot fill the journal: %s\n", sqlite3_errmsg(db));
            return false;
        }
        // Reset so the same prepared statement takes the next row's bindings.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    for (const QString &code : codes) {
        // Each stock gets a tStore row with SL 0 and CBJ 10.
        const QByteArray sql =
            "INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'" + code.toUtf8() + "',0,10)";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
    // The result reflects only the COMMIT.
    const bool ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

class PathChooser : public SaveFileChooser
{
public:
    explicit PathChooser(QString path) : m_path(std::move(path)) {}
    // Always returns the fixed path, so the export runs without asking.
    QString chooseSaveFile(const QString &, const QString &) override { return m_path; }

private:
    QString m_path;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const BenchOptions options = BenchOptions::fromArguments(arguments);
    // Returns the value after the flag, or an empty string when the flag is missing or last.
    auto argument = [&arguments](const char *name) {
        const qsizetype at = arguments.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };
    const int rows = argument("--rows").toInt();
    QString error;
    const QStringList codes = stockCodes(options.stockListPath, StockCount, &error);
    // Exits with 2 for bad usage; the stockCodes error, if any, is appended.
    if (rows <= 0 || codes.size() < StockCount) {
        std::fprintf(stderr, "usage: bench_ledger (--fill|--ledger) PATH --rows N %s\n",
                     qPrintable(error));
        return 2;
    }
    // Fill mode builds the ledger and returns without starting the service or measuring anything.
    if (!argument("--fill").isEmpty())
        return fill(argument("--fill"), codes, rows) ? 0 : 1;

    // 1,000,000 rows or more gives "_1m", exactly 100,000 gives "_100k", and 250,000 gives
    // "_250000".
    const QByteArray suffix = rows >= 1000000  ? "_1m"
                              : rows == 100000 ? "_100k"
                                               : "_" + QByteArray::number(rows);
    // Latency 0, so no delay is added to any answer.
    MarketProcess market(options.marketPath, 0);
    if (market.host().isEmpty()) {
        std::fprintf(stderr, "cannot start the quote service: %s\n", qPrintable(market.error()));
        return 1;
    }
    Ledger ledger;
    if (!ledger.open(argument("--ledger"))) {
        std::fprintf(stderr, "cannot open the ledger: %s\n", qPrintable(ledger.openError()));
        return 1;
    }
    QuoteSettings settings;
    settings.host = market.host();
    SystemClock clock;
    ConsolePrompter prompter;
    QStringList statements;
    // Records every SQL text the ledger runs, so the same statements can be stepped raw
    // afterwards.
    ledger.setStatementObserver([&statements](const QString &sql) { statements << sql; });

    // the valuation, as the page opens it; its statements stepped raw after it
    QVector<double> valuation, valuationRaw;
    for (int run = 0; run < Runs; ++run) {
        statements.clear();
        double start = cpuMs();
        const HoldingsRefresh refresh =
            refreshHoldings(AccountCode(1), ledger, settings, clock, prompter);
        valuation << cpuMs() - start;
        // Any prompt during the valuation fails the run, as does a row count other than 100.
        if (!refresh.completed || refresh.rows.size() != StockCount || prompter.messages != 0) {
            std::fprintf(stderr, "the valuation did not value all %d stocks\n", StockCount);
            return 1;
        }
        // A snapshot of this run's statements, stepped on the same connection through
        // ledger.handle().
        const QStringList ran = statements;
        start = cpuMs();
        stepRaw(ledger.handle(), ran);
        valuationRaw << cpuMs() - start;
    }

    // the history of the page's month, into the grid's model with its footer
    HistoryFilter filter;
    filter.end = clock.today();
    filter.begin = historyRangeBegin(filter.end);
    QVector<double> history, historyRaw;
    HistoryModel model;
    for (int run = 0; run < Runs; ++run) {
        // Cleared first so each timed run fills the model from empty.
        model.setRows({}, false);
        double start = cpuMs();
        HistoryResult result = queryHistory(AccountCode(1), filter, ledger, prompter);
        model.setRows(std::move(result.rows), false);
        // The footer sits at row dataRowCount; reading it puts its computation inside the timed
        // span.
        const QString footer = model.displayText(model.dataRowCount(), HistoryModel::Je);
        history << cpuMs() - start;
        // Every journal row is dated in the listed month, so the model must hold exactly rows
        // rows.
        if (!result.opened || model.dataRowCount() != rows || footer.isEmpty()) {
            std::fprintf(stderr, "the history listed %d of %d rows\n", model.dataRowCount(), rows);
            return 1;
        }
        start = cpuMs();
        // Steps only the history's own statement, as historyStatement gives it for the same
        // filter.
        stepRaw(ledger.handle(), {historyStatement(AccountCode(1), filter)});
        historyRaw << cpuMs() - start;
    }

    printFigure("valuation_cpu" + suffix + "_ms", median(valuation));
    printFigure("valuation_sqlite_cpu" + suffix + "_ms", median(valuationRaw));
    printFigure("valuation_vs_sqlite" + suffix, median(valuation) / median(valuationRaw));
    printFigure("history_cpu" + suffix + "_ms", median(history));
    printFigure("history_sqlite_cpu" + suffix + "_ms", median(historyRaw));
    printFigure("history_vs_sqlite" + suffix, median(history) / median(historyRaw));

    // The export is measured only for ledgers of up to 100,000 rows.
    if (rows <= 100000) {
        QTemporaryDir dir;
        PathChooser chooser(QDir(dir.path()).filePath(QStringLiteral("history.xls")));
        QVector<double> exports;
        for (int run = 0; run < Runs; ++run) {
            // Removed before each run so every export writes a new file.
            QFile::remove(QDir(dir.path()).filePath(QStringLiteral("history.xls")));
            QElapsedTimer timer;
            timer.start();
            const ExportOutcome outcome =
                exportGrid(ExportKind::History, true, model.dataRowCount(), model,
                           QStringLiteral("▲短线试验"), chooser, prompter, clock);
            exports << elapsedMs(timer);
            if (outcome.status != ExportOutcome::Status::Written) {
                std::fprintf(stderr, "the export failed\n");
                return 1;
            }
            // A written export raises a completion message, so the count is reset after each one.
            prompter.messages = 0; // "导出完成!"
        }
        printFigure("export" + suffix + "_ms", median(exports));
    }
    // The peak across this whole measuring run, including the valuation, the history and any
    // export.
    printFigure("peak_rss" + suffix + "_mib", peakRssMiB());
    return 0;
}
