#include "Auction.h"

#include <algorithm>
#include <cstdlib>

namespace market {

namespace {

// the valid orders of one side, by price
std::vector<AuctionOrder> validOrders(const std::vector<AuctionOrder> &orders,
                                      const AuctionBook &book)
{
    std::vector<AuctionOrder> out;
    for (const AuctionOrder &o : orders) {
        if (o.quantity > 0 && o.price > 0 && o.price >= book.limitDown &&
            (book.limitUp <= 0 || o.price <= book.limitUp))
            out.push_back(o);
    }
    std::sort(out.begin(), out.end(),
              [](const AuctionOrder &a, const AuctionOrder &b) { return a.price < b.price; });
    return out;
}

struct Candidate
{
    std::int64_t price, volume, imbalance, bids, asks;
};

// The prices that trade the largest volume with every bid above them and every ask below them
// filled, and of those the ones that leave the least unmatched, lowest first.
std::vector<Candidate> bestPrices(const std::vector<AuctionOrder> &bids,
                                  const std::vector<AuctionOrder> &asks)
{
    // Every tick from the lowest ask to the highest bid: the bids at or above it against the
    // asks at or below it. Between two order prices the volume may tie with the prices around
    // it, so the ticks between them count too (the limits keep them to a few thousand).
    std::int64_t bidsAbove = 0;
    for (const AuctionOrder &b : bids) {
        if (b.price >= asks.front().price)
            bidsAbove += b.quantity;
    }
    std::int64_t asksBelow = 0;
    size_t nextBid = 0, nextAsk = 0;
    std::vector<Candidate> best;
    for (std::int64_t p = asks.front().price; p <= bids.back().price; ++p) {
        while (nextBid < bids.size() && bids[nextBid].price < p) {
            if (bids[nextBid].price >= asks.front().price)
                bidsAbove -= bids[nextBid].quantity;
            ++nextBid;
        }
        std::int64_t asksAt = 0, bidsAt = 0;
        while (nextAsk < asks.size() && asks[nextAsk].price <= p) {
            asksAt += asks[nextAsk].price == p ? asks[nextAsk].quantity : 0;
            asksBelow += asks[nextAsk++].quantity;
        }
        for (size_t i = nextBid; i < bids.size() && bids[i].price == p; ++i)
            bidsAt += bids[i].quantity;
        const Candidate c{p, std::min(bidsAbove, asksBelow), std::abs(bidsAbove - asksBelow),
                          bidsAbove, asksBelow};
        // every bid above the price and every ask below it must fill
        if (c.volume == 0 || bidsAbove - bidsAt > c.volume || asksBelow - asksAt > c.volume)
            continue;
        if (!best.empty() &&
            (c.volume < best.front().volume ||
             (c.volume == best.front().volume && c.imbalance > best.front().imbalance)))
            continue;
        if (!best.empty() &&
            (c.volume > best.front().volume || c.imbalance < best.front().imbalance))
            best.clear();
        best.push_back(c);
    }
    return best;
}

} // namespace

AuctionResult callAuction(const AuctionBook &book, AuctionRule rule)
{
    const std::vector<AuctionOrder> bids = validOrders(book.bids, book);
    const std::vector<AuctionOrder> asks = validOrders(book.asks, book);
    AuctionResult result;
    if (bids.empty() || asks.empty() || bids.back().price < asks.front().price)
        return result;
    const std::vector<Candidate> best = bestPrices(bids, asks);
    if (best.empty())
        return result;

    const Candidate *chosen = &best.front();
    if (rule == AuctionRule::Shanghai) {
        // the middle of the lowest and the highest, rounded half up to the tick
        const std::int64_t middle = (best.front().price + best.back().price + 1) / 2;
        chosen = &*std::lower_bound(
            best.begin(), best.end(), middle,
            [](const Candidate &c, std::int64_t price) { return c.price < price; });
    } else {
        // the nearest the previous close; of two as near, the higher
        for (const Candidate &c : best) {
            if (std::abs(c.price - book.prevClose) <= std::abs(chosen->price - book.prevClose))
                chosen = &c;
        }
    }
    result.crossed = true;
    result.price = chosen->price;
    result.volume = chosen->volume;
    result.bidSurplus = chosen->bids - chosen->volume;
    result.askSurplus = chosen->asks - chosen->volume;
    return result;
}

} // namespace market
