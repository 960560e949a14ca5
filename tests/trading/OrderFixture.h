#pragma once

// A ledger, a clock and the looked-up record of a quote with its book, for the tests of orders
// at a price.

#include "LedgerQuote.h"
#include "OrderQuotes.h"
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "trading/AvailableFigures.h"
#include "trading/OrderStore.h"

#include <QTest>

namespace yanlan::test {

struct OrderFixture
{
    TestLedger t;
    FixedClock clock{QDate::currentDate()};
    AccountRules rules;
    RecordingPrompter prompter;

    void tradeByRules(int account) { rules.settings[account - 1].enabled = true; }

    // What the panel of `side` holds after looking the quote up: the ledger's figures less what
    // waiting orders freeze, and the quote with its book.
    CurrentQuote lookedUp(int account, TradeSide side, const StockQuote &quote,
                          const QString &code = QStringLiteral("sz000001"))
    {
        CurrentQuote current;
        QString error;
        if (!quoteFromLedger(t.ledger(), AccountCode(account), code, QStringLiteral("示例股份"),
                             quote.price(), clock.today(), current, &error))
            qFatal("lookup failed: %s", qPrintable(error));
        current.quote = quote;
        current.prevClose = quote.prevClose();
        current.bestAskVolume = quote.askVolume(1);
        current.bestBidVolume = quote.bidVolume(1);
        PanelOutcome outcome;
        outcome.kind = PanelOutcome::Kind::Filled;
        if (!applyFrozenFigures(outcome, side, AccountCode(account), current, t.ledger(), &error))
            qFatal("frozen figures failed: %s", qPrintable(error));
        return current;
    }

    QVector<OrderRecord> orders(int account = 1)
    {
        QVector<OrderRecord> rows;
        QString error;
        if (!orderstore::readOrders(t.ledger(), AccountCode(account), QDate(2000, 1, 1),
                                    QDate(2999, 1, 1), &rows, &error))
            qFatal("orders not read: %s", qPrintable(error));
        return rows;
    }

    FrozenFigures frozen(int account, const QString &code = QStringLiteral("sz000001"))
    {
        FrozenFigures figures;
        QString error;
        if (!orderstore::readFrozen(t.ledger(), AccountCode(account), code, &figures, &error))
            qFatal("frozen not read: %s", qPrintable(error));
        return figures;
    }
};

// A quote of sz000001 around 10 yuan: 卖一 10.00 (300), 10.01 (500), 10.02 (1000); 买一 9.99 (300),
// 9.98 (500), 9.97 (1000).
inline StockQuote tenYuanQuote(const QDate &day = QDate::currentDate())
{
    return bookQuote(10.0, 10.0, {{300, 9.99}, {500, 9.98}, {1000, 9.97}},
                     {{300, 10.00}, {500, 10.01}, {1000, 10.02}}, day);
}

} // namespace yanlan::test
