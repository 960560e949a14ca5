#pragma once

#include "QuoteFields.h"
#include "common/AccountCode.h"
#include "common/Seams.h"
#include "common/TradeSide.h"
#include "market/QuoteSettings.h"
#include "market/StockQuote.h"
#include "storage/Ledger.h"

#include <QString>
#include <QStringList>

namespace yanlan {

// The main window's record of the security looked up last.
struct CurrentQuote
{
    QString code; // prefixed, "sz000001"
    QString name;
    double price = 0;
    double cash = 0;
    double heldCost = 0;
    int heldQuantity = 0;
    int sellableQuantity = 0;
    // what the price-limit rule looks at: a limit price with nobody on the other side
    double prevClose = 0;
    double bestAskVolume = 0;
    double bestBidVolume = 0;
    // the whole quote as it came: the book an order at a price is matched against
    StockQuote quote;
};

// The texts the quote panel shows.
struct PanelView
{
    QString name;
    QString priceText;
    QString cashText;        // buy side only
    QString buyableText;     // buy side only
    QString sellableText;    // sell side only
    QStringList quoteFields; // 20 texts under quoteFieldCaptions(), index 0 = field 1
    // +1 when the price is above the previous close, -1 below, 0 level or not trading:
    // the screen shows rises in red and falls in green
    int trend = 0;
    // suspended from trading: no price or change is shown, and the notice says 停牌
    bool suspended = false;
    // why the looked-up security cannot be traded, shown beside the order button; empty
    // when it can
    QString notice;
};

// The notice of a suspended security.
inline const QString SuspendedNotice = QStringLiteral("停牌");

struct PanelOutcome
{
    enum class Kind { Cleared, Filled, Failed };
    Kind kind = Kind::Cleared;
    PanelView view;
    QString message; // when Failed
};

// The largest quantity the cash buys at the price as shown ("0.##"); empty for a price of 0.
QString buyableQuantityText(double cash, const QString &priceText);

// The panel's texts for a fresh quote of the security it shows: the quote's figures are
// taken into `current`, whose cash and holdings stay as the lookup read them.
PanelView panelViewFor(TradeSide side, const StockQuote &quote, CurrentQuote &current);

// Reads the account's cash, the position in current.code and, on the sell side, the shares of
// it that may be sold today into `current` (as a lookup does). False with the engine's message
// in *error when the ledger could not be read.
bool readAccountFigures(AccountCode account, TradeSide side, CurrentQuote &current, Ledger &ledger,
                        const Clock &clock, QString *error);

// Looks the code up and fills the panel of one account's buy or sell page.
// An empty code clears the panel without a request. The fields of `current` are
// updated as the lookup goes; those set before a failure keep their new values.
PanelOutcome lookupPanel(AccountCode account, TradeSide side, const QString &codeText,
                         CurrentQuote &current, Ledger &ledger, const QuoteSettings &settings,
                         const Clock &clock);

} // namespace yanlan
