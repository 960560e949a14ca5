#pragma once

#include "AShareRules.h"
#include "QuotePanel.h"
#include "storage/TradeRuleStore.h"

#include <QString>

namespace yanlan {

// The price step of a board: 0.001 for funds, 0.01 for everything else; decimals 3 or 2.
int priceDecimals(Board board);
double priceTick(Board board);

// The most shares one order at a price may have by the rules: 1,000,000 on the main boards,
// 300,000 on ChiNext, 100,000 on STAR; 0 (no bound) for everything else.
int maximumOrderQuantity(Board board);

// The price a limit order's cage is measured from: 卖一 for a buy, 买一 for a sell, else the
// latest price, else the previous close.
double cageBase(TradeSide side, const CurrentQuote &current);

// The allowed range of a limit order's price under the cage: a buy at most
// max(102 % of the base, base + 10 ticks), a sell at least min(98 % of the base, base − 10
// ticks); on STAR the 2 % bound alone. The other end is open (0 or infinity).
struct PriceRange
{
    double low = 0;
    double high = 0;
};
PriceRange priceCage(Board board, TradeSide side, double base);

// The checks of an order at a price, run after the checks every order runs, in this order:
// a positive whole number of ticks; by the rules, within the day's limits, within the cage,
// no more than the board's maximum. Returns the refusal or an empty text.
QString checkLimitPrice(const TradeRuleSettings &rules, TradeSide side, const CurrentQuote &current,
                        double limitPrice, int quantity);

// The price a limit order's field starts with: 卖一 for a buy, 买一 for a sell, the latest price
// when that side of the book is empty.
double suggestedLimitPrice(TradeSide side, const CurrentQuote &current);

} // namespace yanlan
