#pragma once

#include "OrderKind.h"
#include "common/TradeSide.h"
#include "market/StockQuote.h"

#include <QVector>

namespace yanlan {

// Shares taken at one price.
struct LevelFill
{
    double price = 0;
    int quantity = 0;
};

// The shares and the unrounded amount of fills.
int filledQuantity(const QVector<LevelFill> &fills);
double filledAmount(const QVector<LevelFill> &fills);

// What a market order takes from the book as it arrives, and what becomes of the rest.
struct MarketWalk
{
    enum class Rest {
        None,           // every share filled
        Cancelled,      // the rest is cancelled (剩余撤销)
        Rests,          // the rest waits as a limit order at restPrice
        WholeCancelled, // 全额成交或撤销 that the book cannot fill whole: nothing fills
        NothingToTrade, // the opposite side is empty: the order is refused
    };
    QVector<LevelFill> fills; // level by level, best first
    int rest = 0;             // shares not filled
    int offered = 0; // what the levels walked held, of a 全额成交或撤销 they cannot fill
    Rest restIs = Rest::None;
    double restPrice = 0;
};

// A market order of `kind` walking the opposite side of `quote` (asks for a buy, bids for a
// sell) level by level, each at its own price and up to its own size: 最优五档 and 即时成交剩余撤销
// over the five levels the quote has, the rest cancelled; 剩余转限价 the rest waiting at the last
// fill's price; 对手方最优价格 only the best level, the rest waiting at its price; 全额成交或撤销
// whole or nothing; 本方最优价格 takes nothing and waits whole at the best price of its own side
// (nothing to trade against when that side is empty). A pure function of its arguments.
MarketWalk walkMarketOrder(OrderKind kind, TradeSide side, int quantity, const StockQuote &quote);

// The opposite levels a limit order takes as it arrives: at their own prices, never past the
// limit, up to each level's size.
QVector<LevelFill> walkWithinLimit(TradeSide side, int quantity, double limit,
                                   const StockQuote &quote);

// The shares on the order's own side of the book at exactly `price` (the queue ahead of an order
// that joins it there); 0 when no level has that price.
int ownSideVolumeAt(TradeSide side, double price, const StockQuote &quote);

// The book after fills took their shares from the opposite levels at their prices.
void takeLevelFills(StockQuote &book, TradeSide side, const QVector<LevelFill> &fills);

// What one quote offers the resting orders of its code: the book (taken from as orders fill)
// and the shares traded since the quote before it, which orders at the latest price share.
struct Liquidity
{
    StockQuote book;
    double traded = 0;
};

// What a quote does to a resting limit order.
struct RestingMatch
{
    int quantity = 0; // shares filled, at the order's own price
    int ahead = 0;    // the shares still ahead of it in its price's queue
};

// A resting limit order of `remaining` shares at `limit`, with `ahead` shares before it in its
// price's queue, meets a later quote: a latest price through its limit (below a buy's, above a
// sell's) means every order at its price has traded, and it fills whole; otherwise the opposite
// levels at or within its limit and, when the latest price is its limit, the shares traded since
// the last quote first use up the queue ahead (an opposite level better than its limit empties
// that queue), and what is left fills it. It fills at its own price. What it takes is taken from
// `liquidity`, so that later orders meet only what is left. A pure function of its arguments.
RestingMatch matchResting(TradeSide side, double limit, int remaining, int ahead,
                          Liquidity &liquidity);

} // namespace yanlan
