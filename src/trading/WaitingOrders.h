#pragma once

#include "OrderMatcher.h"
#include "QuoteMatching.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVector>

namespace yanlan {

// The program's waiting orders of all three accounts: kept as last read from the ledger, handed
// every fresh quote of a code that has any, filled and lapsed there. Lives on the UI thread; a
// fill is one transaction on the ledger's connection.
class WaitingOrders : public QObject
{
    Q_OBJECT
public:
    WaitingOrders(Ledger &ledger, const AccountRules &rules, const Clock &clock,
                  QObject *parent = nullptr);

    // Reads the waiting orders again (after an order is placed or cancelled elsewhere in the
    // program). False with the engine's message when they could not be read.
    bool reload(QString *error = nullptr);
    // Cancels with "收盘未成交" every order of an earlier day than the clock's: run as the
    // program starts. Returns how many, or -1 with the message in *error.
    int lapseEarlierDays(QString *error = nullptr);

    // The codes with waiting orders ("sh600000"), as the feed is to be asked for them.
    QStringList codes() const;
    const QVector<WaitingOrder> &ordersOf(const QString &prefixedCode) const;

    // Tells the screens that orders changed outside a quote (placed, filled at once, cancelled).
    void announceChange() { emit ordersChanged(); }

    // "买入 sh600000 浦发银行 1000 股 已成交,成交均价 10.01 元"; a part fill of an order:
    // "买入 sh600000 浦发银行 成交 300 股(委托 1000 股),成交均价 10.01 元".
    static QString fillNotice(const WaitingOrder &order, const FillOutcome &outcome);

    // Takes the volume of a quote seen outside the feed (the one an order was placed with), so
    // that what the next quote traded is measured from it.
    void noteQuote(const QString &prefixedCode, const StockQuote &quote);

public slots:
    // A fresh quote of one code: lapses, matches and fills its waiting orders.
    void onQuote(const QString &prefixedCode, const StockQuote &quote);

signals:
    // Orders were filled, lapsed or refused: grids and figures read again.
    void ordersChanged();
    // The codes with waiting orders changed: subscribe to these.
    void codesChanged(const QStringList &codes);
    // A non-modal line for the status strip.
    void notice(const QString &text);

private:
    Ledger &m_ledger;
    const AccountRules &m_rules;
    const Clock &m_clock;
    // The shares a code traded since its last quote seen (0 for the first one, or a new day),
    // and the quote's volume kept for the next.
    double tradedSince(const QString &prefixedCode, const StockQuote &quote);

    struct SeenVolume
    {
        QDate day;
        double volume = 0;
    };
    QHash<QString, QVector<WaitingOrder>> m_byCode; // lower-case code
    QHash<QString, SeenVolume> m_seen;              // lower-case code
    QStringList m_codes;
};

} // namespace yanlan
