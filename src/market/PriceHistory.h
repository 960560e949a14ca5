#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QTime>
#include <QVector>

#include <cmath>

namespace yanlan {

// One finished trading day (or today's bar, built from the quote).
struct DailyBar
{
    QDate day;
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;   // shares
    double turnover = 0; // yuan
    // 后复权 factor of the day: the product of previous close ÷ reference price over the
    // ex-dates so far (1 from a service that gives none)
    double factor = 1;
};

// The daily history the quote service keeps of a security, oldest first.
struct DailyHistory
{
    QString code; // prefixed, "sz000001"
    QString name;
    QVector<DailyBar> rows;
};

// What was traded within one minute of today's session.
struct MinuteBar
{
    QTime time;          // the minute's start
    double price = 0;    // the last price in that minute
    double volume = 0;   // shares traded within the minute
    double turnover = 0; // yuan traded within the minute
};

struct MinuteHistory
{
    QString code;
    QDate date;
    double prevClose = 0;
    QVector<MinuteBar> rows; // in time order; empty for a suspended security
};

// Limits a figure of a reply must keep to be believed: anything past them is a broken or
// hostile reply, and drawing it would only produce nonsense (or overflow a coordinate).
// A price is above MinHistoryPrice (a tenth of a fund's tick would still be 0.0001) and at
// most MaxHistoryPrice, as a quote's.
inline constexpr double MinHistoryPrice = 0.001;
inline constexpr double MaxHistoryPrice = 1e6;
inline constexpr double MaxHistoryVolume = 1e14;
inline constexpr double MaxHistoryTurnover = 1e16;
// an adjustment factor: positive, and a thousand times over at most either way
inline constexpr double MinHistoryFactor = 1e-3;
inline constexpr double MaxHistoryFactor = 1e3;

// A price a chart may take from a quote or a reply: finite, above MinHistoryPrice and within
// MaxHistoryPrice.
inline bool isBelievablePrice(double price)
{
    return std::isfinite(price) && price > MinHistoryPrice && price <= MaxHistoryPrice;
}

// Reads a reply of /kline for prefixedCode. Every row must have a valid day (yyyy-MM-dd,
// later than the row before), prices above zero and within the limits with the low under
// and the high over the open and close, and a volume and turnover of zero or more; the
// reply must name the code asked for. False, with the reason in *problem, otherwise:
// nothing of a reply that fails is kept. At most maxRows of the latest rows are kept.
bool parseDailyHistory(const QByteArray &json, const QString &prefixedCode, int maxRows,
                       DailyHistory *history, QString *problem);

// Reads a reply of /minute the same way: a valid date, a previous close above zero, and
// rows of a valid HH:mm time (later than the row before), a price above zero, a volume and
// turnover of zero or more.
bool parseMinuteHistory(const QByteArray &json, const QString &prefixedCode, MinuteHistory *history,
                        QString *problem);

} // namespace yanlan
