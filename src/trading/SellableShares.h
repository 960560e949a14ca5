#pragma once

#include "common/AccountCode.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QString>

namespace yanlan {

// T+1: shares bought on a day cannot be sold before the next trading day.

// Reads the shares of one security (prefixed code, "sz000001") the account bought on
// `today`; false with the engine's message.
bool readSharesBoughtToday(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                           const QDate &today, qint64 *shares, QString *error);

// What may be sold today of a holding: the shares held less those bought today.
constexpr qint64 sellableShares(qint64 held, qint64 boughtToday)
{
    return held - boughtToday;
}

} // namespace yanlan
