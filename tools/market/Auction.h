#pragma once

#include <cstdint>
#include <vector>

namespace market {

// A limit order in a call auction; price in ticks, quantity in shares.
struct AuctionOrder
{
    std::int64_t price = 0;
    std::int64_t quantity = 0;
};

// The orders of one security's opening call auction (09:15–09:25), limit orders only. Orders
// priced outside the day's limits are not valid and take no part; so do empty ones.
struct AuctionBook
{
    std::vector<AuctionOrder> bids, asks;
    std::int64_t prevClose = 0; // ticks
    std::int64_t limitUp = 0, limitDown = 0;
};

// How the exchanges choose among prices that trade the same, largest volume: both first take
// the prices that leave the least unmatched; then Shanghai takes the middle of them and
// Shenzhen the one nearest the previous close.
enum class AuctionRule { Shanghai, Shenzhen };

struct AuctionResult
{
    bool crossed = false;        // false: the best bid is below the best ask, nothing trades
    std::int64_t price = 0;      // the opening price, in ticks
    std::int64_t volume = 0;     // shares that trade at it
    std::int64_t bidSurplus = 0; // bids at or above the price left unfilled
    std::int64_t askSurplus = 0; // asks at or below the price left unfilled
};

// The call auction's price: the one that trades the largest volume. Every bid above it and
// every ask below it fills completely, and at the price itself one side fills completely.
AuctionResult callAuction(const AuctionBook &book, AuctionRule rule);

} // namespace market
