#pragma once

#include "common/AccountCode.h"
#include "common/AccountDefaults.h"
#include "common/Seams.h"
#include "storage/Ledger.h"

#include <QString>
#include <array>

namespace yanlan {

// How one account trades: plainly (quantity × price, any quantity, any hour) or by the
// A-share rules with their costs, lots, price limits and, if chosen, trading sessions.
// An account without a tRule row trades plainly.
struct TradeRuleSettings
{
    bool enabled = false;
    double commissionRate = DefaultCommissionRate; // per cent of the amount
    double minCommission = DefaultMinCommission;   // yuan per order
    bool sessionsOnly = false;

    friend bool operator==(const TradeRuleSettings &, const TradeRuleSettings &) = default;
};

// The settings of the three accounts, index digit − 1, and whether each account has
// trades with recorded costs (so its history and holdings reckon net of costs even
// after the rules were switched off again).
struct AccountRules
{
    std::array<TradeRuleSettings, 3> settings;
    std::array<bool, 3> hasFees{false, false, false};

    const TradeRuleSettings &of(AccountCode account) const { return settings[account.digit() - 1]; }
    // The account's grids show costs and net figures.
    bool reckonsCosts(AccountCode account) const
    {
        return of(account).enabled || hasFees[account.digit() - 1];
    }
};

// Reads tRule and which accounts have tFee rows. Read apart from the screens' own
// statements: the program keeps the result and hands it to orders and reports.
bool loadAccountRules(Ledger &ledger, AccountRules &rules, QString *error);

// The settings page's "保存" of the group "交易规则": checks the two numbers, asks, writes
// the account's tRule row. Past trades keep their costs.
bool saveTradeRules(AccountCode account, bool enabled, const QString &rateText,
                    const QString &minimumText, bool sessionsOnly, Ledger &ledger,
                    Prompter &prompter);

} // namespace yanlan
