#pragma once

#include "common/AccountCode.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QString>

namespace yanlan {

// The T+1 rule: shares bought on `today` cannot be sold before the next trading day. Reads how
// many shares of the code the account bought today; false with the engine's message in *error.
// The quote panel's sellable quantity and a waiting sale's fill both read it here.
bool readBoughtToday(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                     const QDate &today, qint64 *bought, QString *error);

} // namespace yanlan
