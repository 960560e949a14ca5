#pragma once

#include "AShareRules.h"

#include <QString>

namespace yanlan {

// The tFee row of the journal row inserted just before, in the same transaction.
QString feeInsertStatement(const TradeCosts &costs);

// Cost prices are kept with four decimals when costs are charged, so that a sale's
// profit worked out from them agrees with the cash to the cent.
inline constexpr int CostPriceDecimals = 4;

} // namespace yanlan
