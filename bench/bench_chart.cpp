// The daily chart: a full repaint of 1,000 candles with their four averages and volume at
// 1280×800, a crosshair step, and fetching 1,000 days of history against one round trip of a
// quote service that takes 50 ms an answer.
#include "BenchSupport.h"

#include "market/HistoryClient.h"
#include "market/KLineSeries.h"
#include "market/QuoteClient.h"
#include "ui/KLineChart.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

// Used by both the paint test and the fetch test; the fetch must return exactly this many rows.
constexpr int Bars = 1000;
constexpr int LatencyMs = 50;
constexpr int PaintRuns = 30;
constexpr int FetchRuns = 5;

// Sorts its own copy and needs at least one value. For an even count it takes the upper middle
// value: 30 runs give index 15.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A walk of 1,000 trading days, every kind of candle among them.
QVector<DailyBar> walk()
{
    QVector<DailyBar> rows;
    QDate day(2022, 12, 1);
    double close = 10;
    for (int i = 0; i < Bars; ++i) {
        // Skips Saturday and Sunday (dayOfWeek 6 and 7) only; holidays stay in.
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        DailyBar bar;
        bar.day = day;
        bar.open = close;
        // Each close moves by at most about 3.2% along a sine-driven walk and is floored at 1.0,
        // so prices stay positive. Each open is the previous close.
        close = std::max(1.0, close * (1 + 0.03 * std::sin(i * 0.7) + 0.002 * std::cos(i * 0.13)));
        bar.close = close;
        // High and low sit 1% beyond the body, so every candle has both wicks.
        bar.high = std::max(bar.open, bar.close) * 1.01;
        bar.low = std::min(bar.open, bar.close) * 0.99;
        bar.volume = 1e6 * (2 + std::sin(i * 0.31));
        bar.turnover = bar.volume * close;
        rows << bar;
        day = day.addDays(1);
    }
    return rows;
}

void paintFigures()
{
    KLineSeries series;
    series.setHistory(walk());
    KLineChart chart;
    chart.resize(1280, 800);
    chart.setSeries(&series);
    chart.zoom(-20); // every bar in view
    // Exits unless all 1,000 bars are in view, so the figure really covers 1,000 candles.
    if (chart.visibleCount() != Bars) {
        std::fprintf(stderr, "the chart shows %d bars, not %d\n", chart.visibleCount(), Bars);
        std::exit(1);
    }
    chart.show();
    // Lets the show and the first paint finish before anything is timed.
    QApplication::processEvents();

    QVector<double> full, crosshair;
    QElapsedTimer timer;
    // Two extra runs are dropped as warm-up, which leaves PaintRuns samples.
    for (int run = 0; run < PaintRuns + 2; ++run) {
        timer.restart();
        // Invalidated first so each repaint redraws the whole chart.
        chart.invalidate();
        chart.repaint();
        if (run >= 2) // the first runs warm the caches up
            full << elapsedMs(timer);
    }
    for (int run = 0; run < PaintRuns; ++run) {
        // Alternates left and right so the crosshair steps back and forth and stays within the
        // bars.
        QKeyEvent left(QEvent::KeyPress, run % 2 ? Qt::Key_Right : Qt::Key_Left, Qt::NoModifier);
        timer.restart();
        QApplication::sendEvent(&chart, &left);
        // the update the step asked for, painted as the event loop would
        QApplication::sendPostedEvents(&chart, QEvent::UpdateRequest);
        QApplication::sendPostedEvents(chart.window(), QEvent::UpdateRequest);
        crosshair << elapsedMs(timer);
    }
    printFigure("kline_paint_ms", median(full));
    printFigure("kline_crosshair_ms", median(crosshair));
}

bool fetchFigures(const BenchOptions &options)
{
    MarketProcess market(options.marketPath, LatencyMs);
    if (market.host().isEmpty()) {
        std::fprintf(stderr, "cannot start the quote service: %s\n", qPrintable(market.error()));
        return false;
    }
    QuoteSettings settings;
    settings.host = market.host();
    const QString code = QStringLiteral("sh600000");

    QVector<double> roundTrips, fetches;
    QElapsedTimer timer;
    for (int run = 0; run < FetchRuns; ++run) {
        timer.restart();
        // A fresh client each run, so every round trip includes connecting.
        if (!QuoteClient(settings).fetch(code).ok) {
            std::fprintf(stderr, "the quote service does not answer\n");
            return false;
        }
        roundTrips << elapsedMs(timer);

        // a fresh client, connection included, as a chart window opening has
        timer.restart();
        const DailyHistoryResult daily = HistoryClient(settings).fetchDaily(code, Bars);
        const double ms = elapsedMs(timer);
        // A service without daily history counts as a success, but then none of the three kline
        // figures below is printed.
        if (daily.status == HistoryStatus::NotOffered) {
            std::fprintf(stderr,
                         "the quote service keeps no daily history: no kline_fetch figures\n");
            return true;
        }
        // Any other status, or a row count other than Bars, fails the benchmark.
        if (daily.status != HistoryStatus::Read || daily.history.rows.size() != Bars) {
            std::fprintf(stderr, "no %d days of history: %s %s\n", Bars, qPrintable(daily.cause),
                         qPrintable(daily.error));
            return false;
        }
        fetches << ms;
    }
    printFigure("kline_round_trip_ms", median(roundTrips));
    printFigure("kline_fetch_1000_ms", median(fetches));
    // For example, a 60 ms fetch against a 52 ms round trip prints about 1.15.
    printFigure("kline_fetch_vs_rtt", median(fetches) / median(roundTrips));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // A QApplication because the chart is a widget. The exit code depends only on the fetch; the
    // paint test ends the process itself on failure.
    QApplication app(argc, argv);
    const BenchOptions options = BenchOptions::fromArguments(app.arguments());
    paintFigures();
    return fetchFigures(options) ? 0 : 1;
}
