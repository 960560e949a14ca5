// Raw bytes as the body of a /kline and of a /minute reply, through the parsers the charts
// read them with. Besides crashes and sanitizer reports it stops on what must never reach a
// chart from a reply that was taken: a price that is not believable (not finite, at most
// 0.001, above 1,000,000), a day or minute out of order, a bar whose low and high do not hold
// its open and close, a volume that is negative or not finite.
//
// Run it with scripts/fuzz.sh [SECONDS].

#include "FuzzRequire.h"
#include "market/PriceHistory.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>

using namespace yanlan;

namespace {

bool isCount(double value, double largest)
{
    return std::isfinite(value) && value >= 0 && value <= largest;
}

void checkDaily(const QByteArray &bytes)
{
    DailyHistory history;
    QString problem;
    if (!parseDailyHistory(bytes, QStringLiteral("sz000001"), 1000, &history, &problem)) {
        require(!problem.isEmpty(), "a refused /kline reply without its reason");
        return;
    }
    require(history.rows.size() <= 1000, "more rows than asked for");
    for (qsizetype i = 0; i < history.rows.size(); ++i) {
        const DailyBar &bar = history.rows.at(i);
        require(bar.day.isValid(), "a bar without its day");
        require(i == 0 || history.rows.at(i - 1).day < bar.day, "days out of order");
        for (const double price : {bar.open, bar.high, bar.low, bar.close})
            require(isBelievablePrice(price), "a price a chart cannot believe");
        require(bar.low <= std::min(bar.open, bar.close) &&
                    bar.high >= std::max(bar.open, bar.close),
                "a bar's low and high do not hold its open and close");
        require(isCount(bar.volume, MaxHistoryVolume) && isCount(bar.turnover, MaxHistoryTurnover),
                "a volume or turnover out of its bounds");
    }
}

void checkMinutes(const QByteArray &bytes)
{
    MinuteHistory history;
    QString problem;
    if (!parseMinuteHistory(bytes, QStringLiteral("sz000001"), &history, &problem)) {
        require(!problem.isEmpty(), "a refused /minute reply without its reason");
        return;
    }
    require(history.date.isValid(), "minutes without their day");
    require(isBelievablePrice(history.prevClose), "a previous close a chart cannot believe");
    for (qsizetype i = 0; i < history.rows.size(); ++i) {
        const MinuteBar &bar = history.rows.at(i);
        require(bar.time.isValid(), "a minute without its time");
        require(i == 0 || history.rows.at(i - 1).time < bar.time, "minutes out of order");
        require(isBelievablePrice(bar.price), "a price a chart cannot believe");
        require(isCount(bar.volume, MaxHistoryVolume) && isCount(bar.turnover, MaxHistoryTurnover),
                "a volume or turnover out of its bounds");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    checkDaily(bytes);
    checkMinutes(bytes);
    return 0;
}
