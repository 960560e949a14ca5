// The simulated market's own speed: a batch of 100 quotes late in a day that trades around
// the clock (the longest walk there is) against the same batch on the exchange's 240-minute
// session, and, given --baseline-market, against another build of the service with fixed
// figures; the history endpoints' first and repeated answers.
#include "BenchSupport.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QDate>

#include <algorithm>
#include <cstdio>

using namespace yanlan::bench;

namespace {

constexpr int Runs = 15;

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// a Saturday evening a minute before midnight, and a Monday a minute before the close
const QString kLateEvening = QStringLiteral("2026-12-12T23:59:00");
const QString kLateSession = QStringLiteral("2026-12-14T14:59:00");

struct Service
{
    MarketProcess process;
    int port = 0;
    Service(const QString &program, const QStringList &arguments) : process(program, arguments)
    {
        port = process.host().section(QLatin1Char(':'), 1).toInt();
    }
};

// one GET on a fresh connection, in ms; negative when it failed
double timedGet(int port, const std::string &path)
{
    QElapsedTimer timer;
    timer.start();
    httplib::Client client("127.0.0.1", port);
    const auto res = client.Get(path);
    const double ms = elapsedMs(timer);
    return res && res->status == 200 ? ms : -1;
}

// median time of a warmed-up request
double warm(int port, const std::string &path)
{
    if (timedGet(port, path) < 0)
        return -1;
    QVector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const double ms = timedGet(port, path);
        if (ms < 0)
            return -1;
        times << ms;
    }
    return median(times);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const BenchOptions options = BenchOptions::fromArguments(app.arguments());
    QString baseline;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--baseline-market"))
            baseline = arguments.at(i + 1);
    }

    QString error;
    const QStringList codes = stockCodes(options.stockListPath, 100, &error);
    if (codes.size() != 100) {
        std::fprintf(stderr, "cannot read 100 codes: %s\n", qPrintable(error));
        return 1;
    }
    const std::string batch = "/list=" + codes.join(QLatin1Char(',')).toStdString();

    const QStringList always{QStringLiteral("--clock"), QStringLiteral("always"),
                             QStringLiteral("--start-at"), kLateEvening};
    // the first batch of a fresh service works out each day from its start
    QVector<double> firsts;
    for (int run = 0; run < 3; ++run) {
        Service fresh(options.marketPath, always);
        firsts << timedGet(fresh.port, batch);
    }
    Service late(options.marketPath, always);
    Service session(options.marketPath, {QStringLiteral("--clock"), QStringLiteral("exchange"),
                                         QStringLiteral("--start-at"), kLateSession});
    Service seeded(options.marketPath, {QStringLiteral("--seed"), QStringLiteral("1")});
    const double batchMs = warm(late.port, batch);
    const double exchangeMs = warm(session.port, batch);
    const double seededMs = warm(seeded.port, batch);
    const double klineFirst = timedGet(late.port, "/kline?code=sz000002&days=1000");
    const double kline = warm(late.port, "/kline?code=sz000002&days=1000");
    const double minute = warm(late.port, "/minute?code=sz000002");
    if (*std::min_element(firsts.begin(), firsts.end()) < 0 || batchMs < 0 || exchangeMs < 0 ||
        seededMs < 0 || klineFirst < 0 || kline < 0 || minute < 0) {
        std::fprintf(stderr, "the quote service did not answer\n");
        return 1;
    }
    printFigure("market_batch100_ms", batchMs);
    printFigure("market_batch100_first_ms", median(firsts));
    printFigure("market_batch100_exchange_ms", exchangeMs);
    printFigure("market_batch100_seeded_ms", seededMs);
    printFigure("market_batch100_vs_exchange", batchMs / exchangeMs);
    printFigure("kline_1000_first_ms", klineFirst);
    printFigure("kline_1000_ms", kline);
    printFigure("minute_1440_ms", minute);

    if (!baseline.isEmpty()) {
        // another build, e.g. an older one, with the figures fixed: its whole day has run
        Service other(baseline, {QStringLiteral("--seed"), QStringLiteral("1")});
        const double otherMs = warm(other.port, batch);
        if (otherMs < 0) {
            std::fprintf(stderr, "the baseline quote service did not answer\n");
            return 1;
        }
        printFigure("market_batch100_baseline_ms", otherMs);
        printFigure("market_batch100_vs_baseline", batchMs / otherMs);
        printFigure("market_batch100_seeded_vs_baseline", seededMs / otherMs);
    }
    return 0;
}
