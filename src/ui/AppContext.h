#pragma once

#include "common/Seams.h"
#include "market/QuoteFeed.h"
#include "market/QuoteSettings.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"
#include "trading/QuotePanel.h"

#include <QString>

namespace yanlan {

class ChartWindows;
class WaitingOrders;

// What the screens share: the ledger, the quote service, the user's dialogs, today, and the
// record of the last looked-up security.
struct AppContext
{
    Ledger *ledger = nullptr;
    QuoteSettings quoteSettings;
    Prompter *prompter = nullptr;
    Clock *clock = nullptr;
    SaveFileChooser *fileChooser = nullptr;
    CurrentQuote currentQuote;
    // how each account trades, as the ledger's tRule last read said
    AccountRules rules;
    QString userCode = QStringLiteral("Admin");
    // the program's one feed of quotes that arrive by themselves; none in some tests
    QuoteFeed *feed = nullptr;
    // Config.ini of the run, where the window's place and settings such as the refresh
    // interval are kept; empty: nothing is kept
    QString configPath;
    // the open chart windows; the main window makes them
    ChartWindows *charts = nullptr;
    // the waiting orders of all accounts; null until the main window makes them
    WaitingOrders *orders = nullptr;
};

} // namespace yanlan
