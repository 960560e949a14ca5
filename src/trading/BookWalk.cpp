#include "BookWalk.h"

#include "AShareRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace yanlan {

namespace {

constexpr int BookLevels = 5;

int oppositeVolumeField(TradeSide side, int k)
{
    return side == TradeSide::Buy ? StockQuote::askVolumeField(k) : StockQuote::bidVolumeField(k);
}

double oppositePrice(const StockQuote &quote, TradeSide side, int k)
{
    return side == TradeSide::Buy ? quote.askPrice(k) : quote.bidPrice(k);
}

// Shares a level offers as a whole number; none for an empty or broken level.
int levelShares(double volume)
{
    if (!std::isfinite(volume) || volume < 1)
        return 0;
    return int(std::min(volume, 1e9));
}

// Whether `price` is at or better than `limit` for the side that pays or receives it.
bool atOrWithin(TradeSide side, double price, double limit)
{
    return side == TradeSide::Buy ? price <= limit + PriceTolerance
                                  : price >= limit - PriceTolerance;
}

bool samePrice(double a, double b)
{
    return std::abs(a - b) <= PriceTolerance;
}

// Takes up to `wanted` shares from the opposite levels 1..levels that lie at or within `limit`
// (any price when limit is 0).
QVector<LevelFill> takeLevels(TradeSide side, int wanted, double limit, int levels,
                              const StockQuote &quote)
{
    QVector<LevelFill> fills;
    for (int k = 1; k <= levels && wanted > 0; ++k) {
        const double price = oppositePrice(quote, side, k);
        const int volume = levelShares(quote.number(oppositeVolumeField(side, k)));
        if (price <= 0 || volume <= 0)
            continue;
        if (limit > 0 && !atOrWithin(side, price, limit))
            break; // the levels are ordered: none further is within the limit
        const int taken = std::min(wanted, volume);
        fills.append({price, taken});
        wanted -= taken;
    }
    return fills;
}

void takeFromLevels(StockQuote &book, TradeSide side, double limit, int quantity)
{
    for (int k = 1; k <= BookLevels && quantity > 0; ++k) {
        const int field = oppositeVolumeField(side, k);
        const double price = oppositePrice(book, side, k);
        const int volume = levelShares(book.number(field));
        if (field >= book.fieldCount() || price <= 0 || volume <= 0)
            continue;
        if (!atOrWithin(side, price, limit))
            break;
        const int taken = std::min(quantity, volume);
        book.fields[field] = QString::number(volume - taken);
        quantity -= taken;
    }
}

} // namespace

int filledQuantity(const QVector<LevelFill> &fills)
{
    int quantity = 0;
    for (const LevelFill &fill : fills)
        quantity += fill.quantity;
    return quantity;
}

double filledAmount(const QVector<LevelFill> &fills)
{
    double amount = 0;
    for (const LevelFill &fill : fills)
        amount += fill.quantity * fill.price;
    return amount;
}

MarketWalk walkMarketOrder(OrderKind kind, TradeSide side, int quantity, const StockQuote &quote)
{
    MarketWalk walk;
    if (quantity <= 0)
        return walk;
    if (kind == OrderKind::OwnBest) {
        const double own = side == TradeSide::Buy ? quote.bidPrice(1) : quote.askPrice(1);
        const double ownVolume = side == TradeSide::Buy ? quote.bidVolume(1) : quote.askVolume(1);
        walk.rest = quantity;
        walk.restIs = own > 0 && levelShares(ownVolume) > 0 ? MarketWalk::Rest::Rests
                                                            : MarketWalk::Rest::NothingToTrade;
        walk.restPrice = walk.restIs == MarketWalk::Rest::Rests ? own : 0;
        return walk;
    }
    const int levels = kind == OrderKind::OppositeBest ? 1 : BookLevels;
    walk.fills = takeLevels(side, quantity, 0, levels, quote);
    walk.rest = quantity - filledQuantity(walk.fills);
    if (walk.fills.isEmpty()) {
        walk.restIs = MarketWalk::Rest::NothingToTrade;
        return walk;
    }
    if (walk.rest == 0)
        return walk;
    switch (kind) {
    case OrderKind::FillOrKill:
        walk.offered = filledQuantity(walk.fills);
        walk.fills.clear();
        walk.rest = quantity;
        walk.restIs = MarketWalk::Rest::WholeCancelled;
        break;
    case OrderKind::FiveLevelsToLimit:
    case OrderKind::OppositeBest:
        walk.restIs = MarketWalk::Rest::Rests;
        walk.restPrice = walk.fills.constLast().price;
        break;
    default: walk.restIs = MarketWalk::Rest::Cancelled; break;
    }
    return walk;
}

QVector<LevelFill> walkWithinLimit(TradeSide side, int quantity, double limit,
                                   const StockQuote &quote)
{
    if (quantity <= 0 || limit <= 0)
        return {};
    return takeLevels(side, quantity, limit, BookLevels, quote);
}

int ownSideVolumeAt(TradeSide side, double price, const StockQuote &quote)
{
    for (int k = 1; k <= BookLevels; ++k) {
        const double level = side == TradeSide::Buy ? quote.bidPrice(k) : quote.askPrice(k);
        if (level > 0 && samePrice(level, price))
            return levelShares(side == TradeSide::Buy ? quote.bidVolume(k) : quote.askVolume(k));
    }
    return 0;
}

void takeLevelFills(StockQuote &book, TradeSide side, const QVector<LevelFill> &fills)
{
    for (const LevelFill &fill : fills) {
        for (int k = 1; k <= BookLevels; ++k) {
            const int field = oppositeVolumeField(side, k);
            if (field < book.fieldCount() && samePrice(oppositePrice(book, side, k), fill.price)) {
                const int volume = levelShares(book.number(field));
                book.fields[field] = QString::number(std::max(0, volume - fill.quantity));
                break;
            }
        }
    }
}

RestingMatch matchResting(TradeSide side, double limit, int remaining, int ahead,
                          Liquidity &liquidity)
{
    RestingMatch match{0, std::max(0, ahead)};
    if (remaining <= 0 || limit <= 0)
        return match;
    const double latest = liquidity.book.price();
    if (latest > 0 && !samePrice(latest, limit) && atOrWithin(side, latest, limit)) {
        // traded through its price: nobody at its price is left waiting
        match.quantity = remaining;
        match.ahead = 0;
        return match;
    }
    const QVector<LevelFill> levels =
        takeLevels(side, std::numeric_limits<int>::max(), limit, BookLevels, liquidity.book);
    if (!levels.isEmpty() && !samePrice(levels.constFirst().price, limit))
        match.ahead = 0; // an opposite order better than its price: its queue has gone
    const int offered = filledQuantity(levels);
    const double tradedHere = latest > 0 && samePrice(latest, limit) ? liquidity.traded : 0;
    double pool = offered + std::max(0.0, tradedHere);
    const double usedByQueue = std::min<double>(match.ahead, pool);
    match.ahead -= int(usedByQueue);
    pool -= usedByQueue;
    match.quantity = int(std::min<double>(remaining, pool));
    if (match.quantity <= 0)
        return match;
    // what it took, the book first, then the trades at its price; the queue ahead is the same
    // public queue for every order at this price, so what it used is left for theirs
    const int fromBook = std::min(match.quantity, std::max(0, offered - int(usedByQueue)));
    takeFromLevels(liquidity.book, side, limit, fromBook);
    liquidity.traded = std::max(0.0, liquidity.traded - (match.quantity - fromBook));
    return match;
}

} // namespace yanlan
