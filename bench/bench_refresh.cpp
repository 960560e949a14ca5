// Valuing 100 held stocks against a quote service that takes 50 ms an answer: the holdings
// refresh at the program's default settings against one round trip of the service, and
// against fetching the quotes one by one.
#include "BenchSupport.h"

#include "market/QuoteClient.h"
#include "reports/HoldingsValuation.h"
#include "storage/Ledger.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

constexpr int StockCount = 100;
constexpr int LatencyMs = 50;
constexpr int Runs = 5;

bool fillLedger(Ledger &ledger, const QStringList &codes, QString *error)
{
    LedgerTransaction transaction(ledger);
    if (!transaction.begin(error))
        return false;
    QSqlQuery trade(ledger.database());
    trade.prepare(QStringLiteral("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag,dtDate) "
                                 "VALUES (1,?,?,1000,10,10000,1,'2025-06-02 10:00:00')"));
    QSqlQuery store(ledger.database());
    store.prepare(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,?,1000,10)"));
    for (const QString &code : codes) {
        trade.addBindValue(code);
        trade.addBindValue(QStringLiteral("股票") + code.mid(2));
        store.addBindValue(code);
        if (!trade.exec() || !store.exec()) {
            *error = QStringLiteral("cannot fill the ledger");
            return false;
        }
    }
    return transaction.commit(error);
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchOptions options = BenchOptions::fromArguments(app.arguments());

    BenchWorld world;
    if (!world.prepare(options, StockCount, LatencyMs, fillLedger))
        return 1;
    Ledger &ledger = world.ledger;

    QuoteSettings settings; // the program's defaults
    settings.host = world.market->host();
    SystemClock clock;
    ConsolePrompter prompter;

    // one round trip: a fresh client asks for one quote (connection included)
    QVector<double> roundTrips;
    QElapsedTimer timer;
    for (int run = 0; run < Runs; ++run) {
        timer.restart();
        if (!QuoteClient(settings).fetch(world.codes.first()).ok) {
            std::fprintf(stderr, "the quote service does not answer\n");
            return 1;
        }
        roundTrips << elapsedMs(timer);
    }

    auto refresh = [&](const QuoteSettings &s) {
        timer.restart();
        const HoldingsRefresh result = refreshHoldings(AccountCode(1), ledger, s, clock, prompter);
        const double ms = elapsedMs(timer);
        if (!result.completed || result.rows.size() != StockCount || prompter.messages != 0) {
            std::fprintf(stderr, "the refresh did not value all %d stocks\n", StockCount);
            std::exit(1);
        }
        return ms;
    };
    QVector<double> atDefault;
    for (int run = 0; run < Runs; ++run)
        atDefault << refresh(settings);

    // the quotes asked one at a time, one code a request
    QuoteSettings oneByOne = settings;
    oneByOne.codesPerRequest = 1;
    oneByOne.maxConcurrent = 1;
    const double oneByOneMs = refresh(oneByOne);

    const double rtt = median(roundTrips);
    const double refreshMs = median(atDefault);
    printFigure("round_trip_ms", rtt);
    printFigure("refresh_default_ms", refreshMs);
    printFigure("refresh_one_by_one_ms", oneByOneMs);
    printFigure("refresh_default_vs_rtt", refreshMs / rtt);
    printFigure("refresh_speedup", oneByOneMs / refreshMs);
    return 0;
}
