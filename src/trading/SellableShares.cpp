#include "SellableShares.h"

#include "common/Dates.h"
#include "common/Text.h"
#include "common/TradeSide.h"

namespace yanlan {

bool readSharesBoughtToday(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                           const QDate &today, qint64 *shares, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT SUM(IIF(SL IS NULL,0,SL)) FROM tJXC WHERE code=") +
                           account.digitText() + QStringLiteral(" AND flag=") +
                           journalFlagText(TradeSide::Buy) + QStringLiteral(" AND GP=") +
                           sqlLiteral(prefixedCode) +
                           QStringLiteral(" AND format(dtDate,\"yyyymmdd\")=") +
                           sqlLiteral(yyyymmdd(today)),
                       rows, error))
        return false;
    *shares = rows.integer(0, 0);
    return true;
}

} // namespace yanlan
