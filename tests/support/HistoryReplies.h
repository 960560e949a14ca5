#pragma once

#include "market/PriceHistory.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace yanlan::test {

// Replies of /kline and /minute in the service's JSON.
QByteArray dailyHistoryJson(const QString &prefixedCode, const QString &name,
                            const QVector<DailyBar> &rows);
QByteArray minuteHistoryJson(const QString &prefixedCode, const QDate &date, double prevClose,
                             const QVector<MinuteBar> &rows);

// count finished days ending the day before `today` (weekdays only), each closing a little
// above or below the one before, the last at lastClose. Prices have two decimals.
QVector<DailyBar> sampleDays(int count, const QDate &today, double lastClose);

// The request targets the chart asks for.
QString dailyTarget(const QString &prefixedCode, int days = 1000);
QString minuteTarget(const QString &prefixedCode);

} // namespace yanlan::test

namespace yanlan::test {

// A quote reply with the figures the charts use, stamped with a date and time.
QString chartQuoteReply(const QString &prefixedCode, const QString &name, double open,
                        double prevClose, double price, double high, double low, double volume,
                        double turnover, const QDateTime &at);

} // namespace yanlan::test
