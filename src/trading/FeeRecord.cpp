#include "FeeRecord.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan {

QString feeInsertStatement(const TradeCosts &costs)
{
    return QStringLiteral("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
                          "(last_insert_rowid(),") +
           formatShort(costs.commission) + QLatin1Char(',') + formatShort(costs.stampDuty) +
           QLatin1Char(',') + formatShort(costs.transferFee) + QLatin1Char(')');
}

QString positionCostStatement(const QString &accountDigit, const QString &prefixedCode,
                              double amount)
{
    return QStringLiteral("INSERT OR REPLACE INTO tPositionCost (Code,GP,Amount) VALUES (") +
           accountDigit + QLatin1Char(',') + sqlLiteral(prefixedCode) + QLatin1Char(',') +
           formatShort(roundTo2(amount)) + QLatin1Char(')');
}

double saleCostTaken(double positionCost, qint64 quantity, qint64 held)
{
    if (held <= 0 || quantity >= held)
        return roundTo2(positionCost);
    return roundTo2(positionCost * static_cast<double>(quantity) / static_cast<double>(held));
}

QString saleCostInsertStatement(double taken)
{
    // tFee is keyed by the journal row, so the last row inserted still has the journal's id
    return QStringLiteral("INSERT INTO tSaleCost (JXCID,Amount) VALUES (last_insert_rowid(),") +
           formatShort(roundTo2(taken)) + QLatin1Char(')');
}

} // namespace yanlan
