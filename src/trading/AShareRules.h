#pragma once

#include "common/TradeSide.h"
#include "storage/TradeRuleStore.h"

#include <QDateTime>
#include <QString>

namespace yanlan {

// What a prefixed code ("sh600000") is on the Shanghai and Shenzhen exchanges.
enum class Board {
    Main,    // SH 600/601/603/605, SZ 000/001/002/003
    ChiNext, // SZ 300/301
    Star,    // SH 688/689
    Fund,    // SH 5xxxxx, SZ 15xxxx/16xxxx
    Index,   // SH 000xxx, SZ 399xxx
    Other,   // bonds, B shares, repos, anything else
};

Board boardOf(const QString &prefixedCode);

// Prices are whole ticks of at least 0.001: two prices closer than this are the same price.
inline constexpr double PriceTolerance = 1e-7;
bool isStock(Board board);

// The costs of one order, each rounded to the cent.
struct TradeCosts
{
    double commission = 0;
    double stampDuty = 0;
    double transferFee = 0;

    double total() const;
};

// Commission (rate × amount, at least the minimum) on both sides; stamp duty 0.05 % on
// sells of stocks; transfer fee 0.001 % on stocks; funds pay commission only.
TradeCosts tradeCosts(const TradeRuleSettings &rules, Board board, TradeSide side, double amount);

// The refusal of a quantity by the lot rules, or an empty text. heldQuantity is the
// position's shares (its odd remainder may go with whole lots), sellable what may be
// sold now.
QString lotRefusal(Board board, TradeSide side, int quantity, int heldQuantity, int sellable);

// Limit-up and limit-down prices from the previous close: ±10 % main boards and funds,
// ±20 % ChiNext and STAR; stocks to the cent, funds to 0.001.
struct PriceLimits
{
    double up = 0;
    double down = 0;
    int decimals = 2;
};
PriceLimits priceLimits(Board board, double prevClose);
// The limits a trade page shows for an account trading plainly: ±10 % to the cent,
// whatever the board.
PriceLimits plainPriceLimits(double prevClose);

// The refusal of an order at a sealed limit price, or an empty text: a buy at or above
// limit-up with nobody selling, a sell at or below limit-down with nobody buying.
QString limitRefusal(Board board, TradeSide side, double price, double prevClose,
                     double bestAskVolume, double bestBidVolume);

// The refusal of a security that is not traded (an index, anything but a stock or a
// fund), or an empty text.
QString kindRefusal(Board board);

// Weekdays 09:30–11:30 and 13:00–15:00 local time, ends excluded. Exchange holidays
// are not known.
bool inTradingSession(const QDateTime &when);

// The largest quantity the rules allow to buy whose amount plus costs fits the cash;
// 0 when not even the smallest lot does or the security is not traded.
int largestBuyableQuantity(const TradeRuleSettings &rules, Board board, double price, double cash);

} // namespace yanlan
