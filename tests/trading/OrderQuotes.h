#pragma once

// Quotes with a chosen book, in the quote service's format, for the tests of orders at a price.

#include "TestQuoteServer.h"
#include "market/StockQuote.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace yanlan::test {

struct Level
{
    double volume; // shares
    double price;
};
using Book = QVector<Level>;

// The reply text of a quote: previous close, latest price, five bids and five asks (missing
// levels empty), the trading day, the shares traded that day.
inline QString bookReply(const QString &prefixedCode, double prevClose, double price,
                         const Book &bids, const Book &asks,
                         const QDate &day = QDate::currentDate(), double volume = 1000000)
{
    auto number = [](double value) { return QString::number(value, 'f', 3); };
    QStringList fields{QStringLiteral("示例股份"),
                       number(prevClose),
                       number(prevClose),
                       number(price),
                       number(price),
                       number(price),
                       number(bids.value(0).price),
                       number(asks.value(0).price),
                       QString::number(volume, 'f', 0),
                       QStringLiteral("10000000")};
    for (const Book *side : {&bids, &asks}) {
        for (int k = 0; k < 5; ++k) {
            const Level level = side->value(k, Level{0, 0});
            fields << QString::number(level.volume, 'f', 0) << number(level.price);
        }
    }
    fields << day.toString(QStringLiteral("yyyy-MM-dd")) << QStringLiteral("10:00:00")
           << QStringLiteral("00");
    return quoteReply(prefixedCode, fields);
}

inline StockQuote bookQuote(double prevClose, double price, const Book &bids, const Book &asks,
                            const QDate &day = QDate::currentDate(), double volume = 1000000)
{
    return parseQuote(
        bookReply(QStringLiteral("sz000001"), prevClose, price, bids, asks, day, volume));
}

} // namespace yanlan::test

// a book of the matcher's tests, in QTest's data tables
Q_DECLARE_METATYPE(yanlan::test::Book)
