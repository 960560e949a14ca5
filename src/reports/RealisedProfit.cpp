#include "RealisedProfit.h"

#include "common/NumberFormat.h"

namespace yanlan {

double saleProfit(double price, double costPrice, qint64 quantity, double saleCosts)
{
    // the difference first, as the plain history always took it
    const double gross = (price - costPrice) * static_cast<double>(quantity);
    return roundTo2(saleCosts == 0 ? gross : gross - saleCosts);
}

} // namespace yanlan
