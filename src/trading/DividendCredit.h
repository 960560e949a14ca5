#pragma once

#include "common/AccountCode.h"
#include "market/CorporateEvents.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QList>
#include <QString>

namespace yanlan {

// What the ledger's tDividend calls each kind of credit.
enum class DividendKind { Cash = 1, Bonus = 2, Transfer = 3 };

// What crediting came to.
struct DividendCredits
{
    int cashRows = 0;  // accounts paid a cash dividend
    int shareRows = 0; // accounts given bonus or transfer shares
    double cash = 0;   // yuan paid
    qint64 shares = 0; // shares given
    int failures = 0;  // credits that could not be written
    QString error;     // the last engine message
};

// The shares of a security an account held at the close of `day`: bought − sold in the journal
// up to that day, plus the shares credited on earlier ex-dates. False with the engine's message.
bool readHeldAtClose(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                     const QDate &day, qint64 *held, QString *error);

// Credits what is due by `today` of a security's events to every account that held it at the
// record date's close: the cash dividend (gross, to the cent) on the pay date, bonus and
// transfer shares (whole shares, the fractions dropped) on their listing date, with the
// position's cost price lowered so its total cost stays. Each credit is a transaction of its
// own: its tDividend row and the cash or the position together or not at all, and never twice
// (a credit already in tDividend is left alone), so a restart or a crash midway pays nothing
// twice. Events in record-date order, so an earlier issue counts in a later holding.
DividendCredits creditCorporateEvents(Ledger &ledger, const QList<CorporateEvent> &events,
                                      const QDate &today);

} // namespace yanlan
