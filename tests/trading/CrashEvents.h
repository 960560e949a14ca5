#pragma once

// The dividends and bonus issues the crash test's child credits: for each of its stocks one
// event a week from March 2001 on, after the set-up's buys (dated 5 February 2001); a cash
// dividend each time and 10送1 every fifth time, listed on the ex-date.

#include "market/CorporateEvents.h"

#include <QList>

namespace yanlan::test {

inline QList<CorporateEvent> crashEvents(const QString &code, int count)
{
    QList<CorporateEvent> events;
    for (int i = 0; i < count; ++i) {
        CorporateEvent e;
        e.code = code;
        e.recordDate = QDate(2001, 3, 1).addDays(7 * i);
        e.exDate = e.payDate = e.listingDate = e.recordDate.addDays(1);
        e.cashPer10 = 1.5 + 0.01 * i;
        e.bonusPer10 = i % 5 == 4 ? 1 : 0;
        events.append(e);
    }
    return events;
}

} // namespace yanlan::test
