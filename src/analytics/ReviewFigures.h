#pragma once

#include "reports/TradeHistory.h"

#include <QDate>
#include <QVector>

#include <optional>

namespace yanlan {

// One row of tDaily: an account's value at the end of a day it was valued.
struct DailyValue
{
    QDate day;
    double assets = 0; // market value + cash
    double cash = 0;
    double marketValue = 0;
    double capital = 0;              // the initial capital (Init) at that moment
    std::optional<double> benchmark; // the CSI 300 index, none when its quote failed
    // the CSI 300's close of the trading day before: where the benchmark's return starts on
    // the account's first day
    std::optional<double> benchmarkPrev;
    // the value at the previous trading day's close as seen that day: the positions held
    // then at the quotes' previous close, and the cash before the day's trades
    std::optional<double> dayStart;
    // written at the day's close from the market's history, no longer the live value
    bool closed = false;
};

// The figures a trader reviews. Rates are in percent; a figure that is undefined for the
// series at hand has no value and shows empty.
struct ReviewFigures
{
    std::optional<double> cumulativeReturn; // 累计收益率: the last day's Assets / Capital − 1
    std::optional<double> annualisedReturn; // 年化收益率: over at least 30 calendar days
    // 基准收益率: the last day's benchmark over the first's close of the day before (the first
    // day's own value when that is not known), over days with a benchmark
    std::optional<double> benchmarkReturn;
    std::optional<double> excessReturn; // 超额收益
    std::optional<double> maxDrawdown;  // 最大回撤: largest (peak − later trough) / peak
    QDate drawdownPeak;                 // null when the series never fell
    QDate drawdownTrough;
    std::optional<double> dayProfit; // 当日盈亏: today's Assets − its value at the previous
    std::optional<double> dayProfitRate;   //   trading day's close, and that over the latter
    std::optional<double> winRate;         // 胜率: sales with 收益 > 0 over all sales
    std::optional<double> profitLossRatio; // 盈亏比: mean win / |mean loss|
    int buyCount = 0;                      // 买入次数
    int sellCount = 0;                     // 卖出次数
};

// A day of the curve: the account's return and the benchmark's since its first day with a
// benchmark, in percent.
struct ReturnPoint
{
    QDate day;
    std::optional<double> account;   // none when the capital is 0
    std::optional<double> benchmark; // none on a day without a benchmark
};

// days: the account's daily record, oldest first; trades: the account's journal rows with
// the history's 收益 of every sale; today: the day 当日盈亏 is about.
ReviewFigures computeReviewFigures(const QVector<DailyValue> &days,
                                   const QVector<HistoryRow> &trades, const QDate &today);

QVector<ReturnPoint> returnSeries(const QVector<DailyValue> &days);

// A figure as its field shows it: "0.00", or empty when undefined.
QString figureText(const std::optional<double> &value);

} // namespace yanlan
