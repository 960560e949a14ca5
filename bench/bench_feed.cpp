// The quote feed over 500 subscribed codes against a quote service that takes 50 ms an
// answer: one cycle against one round trip, and the longest the event loop of the thread the
// quotes arrive on goes without a turn while the feed runs a cycle a second for a minute.
#include "BenchSupport.h"

#include "market/QuoteClient.h"
#include "market/QuoteFeed.h"
#include "reports/WatchlistModel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

constexpr int CodeCount = 500;
constexpr int LatencyMs = 50;
constexpr int Runs = 5;

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

int secondsFrom(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--seconds"));
    const int seconds = at >= 0 ? arguments.value(at + 1).toInt() : 0;
    return seconds > 0 ? seconds : 60;
}

// The longest the event loop goes without a turn of a 1 ms timer during `seconds`, after
// `start` has run.
template <typename Start> double longestLoopGap(int seconds, Start start)
{
    double longestGapMs = 0;
    QElapsedTimer sinceTurn;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (sinceTurn.isValid())
            longestGapMs = std::max(longestGapMs, elapsedMs(sinceTurn));
        sinceTurn.restart();
    });
    QTimer end;
    end.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    start();
    probe.start();
    end.start(seconds * 1000);
    loop.exec();
    return longestGapMs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchOptions options = BenchOptions::fromArguments(app.arguments());
    QString error;
    const QStringList codes = stockCodes(options.stockListPath, CodeCount, &error);
    if (codes.size() != CodeCount) {
        std::fprintf(stderr, "cannot read %d codes: %s\n", CodeCount, qPrintable(error));
        return 1;
    }
    MarketProcess market(options.marketPath, LatencyMs);
    if (market.host().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(market.error()));
        return 1;
    }
    QuoteSettings settings; // the program's defaults
    settings.host = market.host();

    QVector<double> roundTrips;
    QElapsedTimer timer;
    for (int run = 0; run < Runs; ++run) {
        timer.restart();
        if (!QuoteClient(settings).fetch(codes.first()).ok) {
            std::fprintf(stderr, "the quote service does not answer\n");
            return 1;
        }
        roundTrips << elapsedMs(timer);
    }

    // the subscriber the program has for many codes: the 自选股 grid, sorted by change
    QuoteFeed feed(settings);
    WatchlistModel grid;
    QVector<WatchItem> items;
    for (const QString &code : codes)
        items << WatchItem{code, code};
    grid.setItems(items);
    grid.sort(WatchlistModel::ChangePercent, Qt::DescendingOrder);
    QObject owner;
    int delivered = 0;
    feed.subscribe(&owner, codes, [&](const QString &code, const StockQuote &quote) {
        grid.setQuote(code, quote);
        ++delivered;
    });
    int failures = 0;
    QObject::connect(&feed, &QuoteFeed::cycleFailed, [&](const QString &cause) {
        ++failures;
        std::fprintf(stderr, "a cycle failed: %s\n", qPrintable(cause));
    });
    QObject::connect(&feed, &QuoteFeed::cycleFinished, [&] { grid.resort(); });

    QVector<double> cycles;
    for (int run = 0; run < Runs; ++run) {
        QEventLoop loop;
        QObject::connect(&feed, &QuoteFeed::cycleFinished, &loop, &QEventLoop::quit);
        QObject::connect(&feed, &QuoteFeed::cycleFailed, &loop, &QEventLoop::quit);
        delivered = 0;
        timer.restart();
        feed.requestCycle();
        loop.exec();
        cycles << elapsedMs(timer);
        if (delivered != CodeCount || failures != 0) {
            std::fprintf(stderr, "a cycle delivered %d of %d quotes\n", delivered, CodeCount);
            return 1;
        }
    }

    // the event loop's longest gap between turns of a 1 ms timer: first with nothing to do
    // (what the machine itself costs: on a shared virtual machine a sleeping thread is now and
    // then woken tens of milliseconds late), then while the feed ticks once a second
    const int seconds = secondsFrom(app.arguments());
    const double idleGapMs = longestLoopGap(seconds, [] {});
    int cyclesRun = 0;
    QObject::connect(&feed, &QuoteFeed::cycleFinished, [&] { ++cyclesRun; });
    const double longestGapMs = longestLoopGap(seconds, [&feed] { feed.setIntervalSeconds(1); });
    feed.setIntervalSeconds(0);
    if (failures != 0 || cyclesRun < seconds / 2) {
        std::fprintf(stderr, "%d cycles in %d s, %d failed\n", cyclesRun, seconds, failures);
        return 1;
    }

    const double rtt = median(roundTrips);
    const double cycleMs = median(cycles);
    printFigure("feed_round_trip_ms", rtt);
    printFigure("feed_500_ms", cycleMs);
    printFigure("feed_500_vs_rtt", cycleMs / rtt);
    printFigure("feed_ui_stall_max_ms", longestGapMs);
    printFigure("feed_idle_stall_max_ms", idleGapMs);
    return 0;
}
