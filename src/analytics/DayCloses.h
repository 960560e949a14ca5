#pragma once

#include "common/AccountCode.h"
#include "market/PriceHistory.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace yanlan {

// A day's record is its close. While a day is open its row of tDaily is the account's live
// value; once it is over, the row is written again at that day's closing prices from the
// market's daily history (/kline): the positions held at the end of the day, valued at their
// closes, and the cash after the day's trades. A trading day on which the program did not run
// gets its row the same way. The trading days are those of the benchmark's history.

// What closing the account's past days needs: the codes whose history is read (every
// security the account traded, and the benchmark) and the days already closed. Nothing is
// needed (an empty list of codes) when the account has no record yet.
struct DayCloseNeeds
{
    QDate firstDay; // the account's first recorded day
    QStringList codes;
};
bool dayCloseNeeds(AccountCode account, Ledger &ledger, const QString &benchmarkCode,
                   DayCloseNeeds *needs, QString *error);

// Writes the record of every day from the account's first recorded day up to the day before
// `today` that is not closed yet: the recorded days and the benchmark's trading days between.
// histories has each code's daily history (a code without one leaves the days it is needed for
// open, to be closed another time). Each day in one transaction; *written counts them.
bool writeDayCloses(AccountCode account, Ledger &ledger, const QString &benchmarkCode,
                    const QHash<QString, DailyHistory> &histories, const QDate &today, int *written,
                    QString *error);

} // namespace yanlan
