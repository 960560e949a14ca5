#include "BoughtToday.h"

#include "common/Dates.h"
#include "common/Text.h"

namespace yanlan {

bool readBoughtToday(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                     const QDate &today, qint64 *bought, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT SUM(IIF(SL IS NULL,0,SL)) FROM tJXC WHERE code=") +
                           account.digitText() + QStringLiteral(" AND flag=1 AND GP=") +
                           sqlLiteral(prefixedCode) + QStringLiteral(" AND format(dtDate,\"yyyymmdd\")=") +
                           sqlLiteral(yyyymmdd(today)),
                       rows, error))
        return false;
    *bought = rows.integer(0, 0);
    return true;
}

} // namespace yanlan
