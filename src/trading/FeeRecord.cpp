#include "FeeRecord.h"

#include "common/NumberFormat.h"

namespace yanlan {

QString feeInsertStatement(const TradeCosts &costs) {
    return QStringLiteral("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
                          "(last_insert_rowid(),") +
           formatShort(costs.commission) + QLatin1Char(',') + formatShort(costs.stampDuty) +
           QLatin1Char(',') + formatShort(costs.transferFee) + QLatin1Char(')');
}

} // namespace yanlan
