#include "QuoteFields.h"

#include "AShareRules.h"
#include "common/NumberFormat.h"

#include <cmath>

namespace yanlan {

namespace {

// "price/lots": a price level and its volume in lots of 100 shares, rounded.
QString levelText(const StockQuote &quote, int priceField, int volumeField)
{
    return quote.text(priceField) + QLatin1Char('/') + formatWhole(quote.number(volumeField) / 100);
}

} // namespace

QStringList quoteFieldCaptions()
{
    return {
        QStringLiteral("涨停价(元)"),  QStringLiteral("跌停价(元)"),  QStringLiteral("涨跌额(元)"),
        QStringLiteral("最低价(元)"),  QStringLiteral("最高价(元)"),  QStringLiteral("涨跌幅%"),
        QStringLiteral("成交量(手)"),  QStringLiteral("成交额(万)"),  QStringLiteral("竞买价(元)"),
        QStringLiteral("竞卖价(元)"),  QStringLiteral("买一(元)/手"), QStringLiteral("买二(元)/手"),
        QStringLiteral("买三(元)/手"), QStringLiteral("买四(元)/手"), QStringLiteral("买五(元)/手"),
        QStringLiteral("卖一(元)/手"), QStringLiteral("卖二(元)/手"), QStringLiteral("卖三(元)/手"),
        QStringLiteral("卖四(元)/手"), QStringLiteral("卖五(元)/手"),
    };
}

QStringList quoteFieldTexts(const StockQuote &quote)
{
    const double prevClose = quote.prevClose();
    const double price = quote.price();
    const PriceLimits limits = plainPriceLimits(prevClose);
    QStringList texts;
    texts << formatFixed(limits.up, limits.decimals);
    texts << formatFixed(limits.down, limits.decimals);
    texts << formatFixed2(price - prevClose);
    texts << quote.text(StockQuote::LowField);
    texts << quote.text(StockQuote::HighField);
    texts << (prevClose == 0 ? QString() : formatFixed2((price - prevClose) * 100 / prevClose));
    texts << formatWhole(std::trunc(quote.volume() / 100)); // whole lots, the rest cut off
    texts << formatFixed2(quote.turnover() / 10000);
    texts << quote.text(StockQuote::BidField);
    texts << quote.text(StockQuote::AskField);
    for (int k = 1; k <= 5; ++k)
        texts << levelText(quote, StockQuote::bidPriceField(k), StockQuote::bidVolumeField(k));
    for (int k = 1; k <= 5; ++k)
        texts << levelText(quote, StockQuote::askPriceField(k), StockQuote::askVolumeField(k));
    return texts;
}

} // namespace yanlan
