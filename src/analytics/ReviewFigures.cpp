#include "ReviewFigures.h"

#include "common/NumberFormat.h"

#include <cmath>

namespace yanlan {

namespace {

// Calendar days the annualised return needs before it means anything.
constexpr int MinimumAnnualisedDays = 30;

std::optional<double> dayReturn(const DailyValue &day)
{
    if (day.capital == 0)
        return std::nullopt;
    // the difference first: amounts of two decimals give the exact rate ("-0.725", not
    // "-0.72499...", which the mask would round the other way)
    return (day.assets - day.capital) / day.capital * 100;
}

std::optional<double> annualised(const DailyValue &first, const DailyValue &last)
{
    const qint64 d = first.day.daysTo(last.day);
    if (d < MinimumAnnualisedDays || !(last.capital > 0) || last.assets < 0)
        return std::nullopt;
    return (std::pow(last.assets / last.capital, 365.0 / static_cast<double>(d)) - 1) * 100;
}

// Where the benchmark's return starts: the first day's close of the trading day before, so that
// accounts recording the same days measure the same period; the first day's own value when
// that is not known.
std::optional<double> benchmarkBase(const DailyValue &first)
{
    if (first.benchmarkPrev && *first.benchmarkPrev > 0)
        return first.benchmarkPrev;
    return first.benchmark;
}

std::optional<double> benchmarkReturn(const QVector<DailyValue> &days)
{
    std::optional<double> first;
    std::optional<double> last;
    for (const DailyValue &day : days) {
        if (!day.benchmark || !(*day.benchmark > 0))
            continue;
        if (!first)
            first = benchmarkBase(day);
        last = day.benchmark;
    }
    if (!first)
        return std::nullopt;
    return (*last - *first) / *first * 100;
}

void maxDrawdown(const QVector<DailyValue> &days, ReviewFigures &figures)
{
    if (days.isEmpty())
        return;
    double worst = 0;
    double peak = days.first().assets;
    QDate peakDay = days.first().day;
    for (const DailyValue &day : days) {
        if (day.assets > peak) {
            peak = day.assets;
            peakDay = day.day;
        }
        if (!(peak > 0))
            continue;
        const double drawdown = (peak - day.assets) / peak * 100;
        if (drawdown > worst) {
            worst = drawdown;
            figures.drawdownPeak = peakDay;
            figures.drawdownTrough = day.day;
        }
    }
    figures.maxDrawdown = worst;
}

// The weekday before a day: the previous trading day, as far as weekends go.
QDate previousWeekday(const QDate &day)
{
    QDate before = day.addDays(-1);
    while (before.dayOfWeek() > 5)
        before = before.addDays(-1);
    return before;
}

void dayProfit(const QVector<DailyValue> &days, const QDate &today, ReviewFigures &figures)
{
    const DailyValue *current = nullptr;
    const DailyValue *earlier = nullptr;
    for (const DailyValue &day : days) {
        if (day.day == today)
            current = &day;
        else if (day.day < today && (!earlier || day.day > earlier->day))
            earlier = &day;
    }
    if (!current)
        return;
    std::optional<double> start = current->dayStart;
    // without the day's own start, only a record made since the previous trading day's
    // close will do (a weekend's counts): one from weeks ago would count weeks as a day
    if (!start && earlier && earlier->day >= previousWeekday(today))
        start = earlier->assets;
    if (!start)
        return;
    figures.dayProfit = current->assets - *start;
    if (*start != 0)
        figures.dayProfitRate = *figures.dayProfit / *start * 100;
}

void tradeFigures(const QVector<HistoryRow> &trades, ReviewFigures &figures)
{
    int wins = 0;
    int losses = 0;
    double won = 0;
    double lost = 0;
    for (const HistoryRow &trade : trades) {
        if (trade.side == TradeSide::Buy) {
            ++figures.buyCount;
        } else if (trade.side == TradeSide::Sell) {
            ++figures.sellCount;
            const double result = trade.sy.value_or(0);
            if (result > 0) {
                ++wins;
                won += result;
            } else if (result < 0) {
                ++losses;
                lost += result;
            }
        }
    }
    if (figures.sellCount > 0)
        figures.winRate = static_cast<double>(wins) / figures.sellCount * 100;
    if (wins > 0 && losses > 0)
        figures.profitLossRatio = (won / wins) / std::abs(lost / losses);
}

} // namespace

ReviewFigures computeReviewFigures(const QVector<DailyValue> &days,
                                   const QVector<HistoryRow> &trades, const QDate &today)
{
    ReviewFigures figures;
    if (!days.isEmpty()) {
        figures.cumulativeReturn = dayReturn(days.constLast());
        figures.annualisedReturn = annualised(days.constFirst(), days.constLast());
    }
    figures.benchmarkReturn = benchmarkReturn(days);
    if (figures.cumulativeReturn && figures.benchmarkReturn)
        figures.excessReturn = *figures.cumulativeReturn - *figures.benchmarkReturn;
    maxDrawdown(days, figures);
    dayProfit(days, today, figures);
    tradeFigures(trades, figures);
    return figures;
}

QVector<ReturnPoint> returnSeries(const QVector<DailyValue> &days)
{
    QVector<ReturnPoint> points;
    points.reserve(days.size());
    std::optional<double> base;
    for (const DailyValue &day : days) {
        ReturnPoint point;
        point.day = day.day;
        point.account = dayReturn(day);
        if (day.benchmark && *day.benchmark > 0) {
            if (!base)
                base = benchmarkBase(day);
            point.benchmark = (*day.benchmark - *base) / *base * 100;
        }
        points.append(point);
    }
    return points;
}

QString figureText(const std::optional<double> &value)
{
    return value ? formatFixed2(*value) : QString();
}

} // namespace yanlan
