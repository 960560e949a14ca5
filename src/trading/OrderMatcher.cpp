#include "OrderMatcher.h"

#include <algorithm>

namespace yanlan {

namespace {

double levelPrice(const StockQuote &quote, TradeSide side, int k)
{
    return side == TradeSide::Buy ? quote.askPrice(k) : quote.bidPrice(k);
}

double levelVolume(const StockQuote &quote, TradeSide side, int k)
{
    return side == TradeSide::Buy ? quote.askVolume(k) : quote.bidVolume(k);
}

bool withinLimit(const WaitingOrder &order, double price)
{
    return order.side == TradeSide::Buy ? price <= order.limit + PriceTolerance
                                        : price >= order.limit - PriceTolerance;
}

bool hasNoBook(const StockQuote &quote)
{
    for (int k = 1; k <= 5; ++k) {
        if ((quote.askPrice(k) > 0 && quote.askVolume(k) > 0) ||
            (quote.bidPrice(k) > 0 && quote.bidVolume(k) > 0))
            return false;
    }
    return true;
}

} // namespace

OrderMatch matchOrder(const WaitingOrder &order, const StockQuote &quote)
{
    if (order.quantity <= 0 || order.limit <= 0)
        return {};
    if (hasNoBook(quote)) {
        const double price = quote.price();
        if (price > 0 && withinLimit(order, price))
            return {true, price};
        return {};
    }
    double wanted = order.quantity;
    double amount = 0;
    for (int k = 1; k <= 5 && wanted > 0; ++k) {
        const double price = levelPrice(quote, order.side, k);
        const double volume = levelVolume(quote, order.side, k);
        if (price <= 0 || volume <= 0)
            continue;
        // the levels are ordered: past the limit, none further can help
        if (!withinLimit(order, price))
            break;
        const double taken = std::min(wanted, volume);
        amount += taken * price;
        wanted -= taken;
    }
    if (wanted > 0)
        return {};
    return {true, amount / order.quantity};
}

void takeFromBook(StockQuote &quote, const WaitingOrder &order)
{
    double wanted = order.quantity;
    for (int k = 1; k <= 5 && wanted > 0; ++k) {
        const int volumeField = order.side == TradeSide::Buy ? StockQuote::askVolumeField(k)
                                                             : StockQuote::bidVolumeField(k);
        const double price = levelPrice(quote, order.side, k);
        const double volume = quote.number(volumeField);
        if (price <= 0 || volume <= 0 || !withinLimit(order, price) ||
            volumeField >= quote.fieldCount())
            continue;
        const double taken = std::min(wanted, volume);
        quote.fields[volumeField] = QString::number(volume - taken, 'f', 0);
        wanted -= taken;
    }
}

} // namespace yanlan
