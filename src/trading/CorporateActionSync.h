#pragma once

#include "DividendCredit.h"
#include "market/QuoteSettings.h"
#include "storage/Ledger.h"

#include <QDate>

namespace yanlan {

// Asks the quote service (/events) about every security the accounts hold or held and credits
// what has fallen due by `today` (creditCorporateEvents). A service that keeps no events
// (404) has none to give; when the service cannot be reached or answers with nonsense the
// asking stops there and the rest waits for the next time. The program runs it at start, so
// what fell due while it was closed is credited then, once.
DividendCredits syncCorporateActions(Ledger &ledger, const QuoteSettings &settings,
                                     const QDate &today);

// "2 笔红利、1 笔送转股已入账" for a notice, or an empty text when nothing was credited.
QString dividendNotice(const DividendCredits &credits);

} // namespace yanlan
