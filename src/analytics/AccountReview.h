#pragma once

#include "MonthlyResults.h"
#include "ReviewFigures.h"
#include "common/AccountCode.h"
#include "common/Seams.h"
#include "storage/Ledger.h"

#include <QVector>

namespace yanlan {

// What the 收益分析 tab shows of an account.
struct AccountReview
{
    bool read = false; // false when the ledger could not be read (already reported)
    QVector<DailyValue> days;
    QVector<ReturnPoint> curve;
    ReviewFigures figures;
    QVector<MonthResult> months;
};

// Reads the account's daily record and its trades since the last reinitialisation and works
// out the curve, the figures and the monthly results. A failed read is reported. With
// costs (an account that trades or traded by the rules) every sale's 收益 is net of them,
// as the history shows it.
AccountReview loadAccountReview(AccountCode account, Ledger &ledger, const Clock &clock,
                                Prompter &prompter, bool withCosts = false);

} // namespace yanlan
