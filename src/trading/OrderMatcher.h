#pragma once

#include "market/KLineSeries.h" // quoteDate: the trading day a quote is of

#include "AShareRules.h"
#include "OrderKind.h"
#include "common/AccountCode.h"
#include "market/StockQuote.h"

#include <QDate>
#include <QString>

namespace yanlan {

// An order at a price that waits for the market to come to it.
struct WaitingOrder
{
    qint64 id = 0;
    AccountCode account{1};
    QString code; // prefixed, "sh600000"
    QString name;
    TradeSide side = TradeSide::Buy;
    double limit = 0;
    int quantity = 0;
    double frozen = 0;     // the cash a buy holds back
    QDate day;             // the trading day it was placed on
    int filled = 0;        // shares filled so far
    double fillAmount = 0; // what they came to, each fill's amount to the cent
    OrderKind kind = OrderKind::Limit;
    int ahead = -1; // shares before it in its price's queue; -1 until it has met the book

    int remaining() const { return quantity - filled; }
};

// Whether a quote fills an order, and at which price.
struct OrderMatch
{
    bool fills = false;
    double price = 0;
};

// A buy fills when the ask levels at or below its limit hold at least its quantity, at the
// volume-weighted price of the shares it takes, walked from 卖一 upward; a sell mirrors this
// on the bids from 买一 downward. With no book at all (no level on either side) it fills at
// the latest price when that is at or within the limit. Whole or not at all.
OrderMatch matchOrder(const WaitingOrder &order, const StockQuote &quote);

// The book after a fill took the order's shares from the levels it walked, so that a later
// order on the same code meets only what is left.
void takeFromBook(StockQuote &quote, const WaitingOrder &order);

} // namespace yanlan
