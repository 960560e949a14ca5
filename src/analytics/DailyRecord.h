#pragma once

#include "ReviewFigures.h"
#include "common/AccountCode.h"
#include "common/Seams.h"
#include "market/QuoteSettings.h"
#include "reports/HoldingsValuation.h"
#include "storage/Ledger.h"

#include <QString>
#include <QVector>

namespace yanlan {

// The index every account is measured against: 沪深300.
inline const QString BenchmarkCode = QStringLiteral("sh000300");

// Values the account's holdings at live prices, fetching the benchmark in the same round,
// and, when the valuation completed without a failure, records the day in tDaily (the
// day's last valuation replaces its earlier ones). A failed write is reported.
// withCosts as for refreshHoldings.
HoldingsRefresh refreshHoldingsAndRecordDay(AccountCode account, Ledger &ledger,
                                            const QuoteSettings &quotes, const Clock &clock,
                                            Prompter &prompter, bool withCosts = false);

// The same with the quotes from a source of its own (the feed's last cycle). recordDay
// false values the holdings without writing the day.
HoldingsRefresh refreshHoldingsAndRecordDay(AccountCode account, Ledger &ledger,
                                            const QuoteSource &quotes, const Clock &clock,
                                            Prompter &prompter, bool withCosts, bool recordDay);

// Writes the account's row of value.day, replacing one already there, in one transaction.
bool writeDailyValue(AccountCode account, const DailyValue &value, Ledger &ledger, QString *error);

// The account's recorded days, oldest first.
bool readDailyValues(AccountCode account, Ledger &ledger, QVector<DailyValue> &days,
                     QString *error);

} // namespace yanlan
