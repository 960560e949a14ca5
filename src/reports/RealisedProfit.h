#pragma once

#include <QtGlobal>

namespace yanlan {

// The realised profit of one sale to the cent: (price − the cost price recorded with
// the sale) × quantity, less the sale's own costs (0 when it paid none). The cost
// price already holds what the buys cost, so the figure agrees with the cash.
double saleProfit(double price, double costPrice, qint64 quantity, double saleCosts = 0);

} // namespace yanlan
