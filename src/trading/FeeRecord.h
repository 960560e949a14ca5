#pragma once

#include "AShareRules.h"

#include <QString>

namespace yanlan {

// The tFee row of the journal row inserted just before, in the same transaction.
QString feeInsertStatement(const TradeCosts &costs);

// Sets what the position cost in total, to the cent (tPositionCost).
QString positionCostStatement(const QString &accountDigit, const QString &prefixedCode,
                              double amount);

// The part of the position's cost a sale of `quantity` of its `held` shares takes: all of it
// when the sale empties the position, otherwise its share, to the cent.
double saleCostTaken(double positionCost, qint64 quantity, qint64 held);

// Records what the sale just booked took of its position's cost (tSaleCost), in the same
// transaction, right after the sale's tFee row.
QString saleCostInsertStatement(double taken);

// Cost prices are kept with four decimals when costs are charged, so that a sale's
// profit worked out from them agrees with the cash to the cent.
inline constexpr int CostPriceDecimals = 4;

} // namespace yanlan
