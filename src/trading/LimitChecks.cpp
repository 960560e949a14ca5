#include "LimitChecks.h"

#include "TradeMessages.h"
#include "common/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace yanlan {

namespace {

// a price read from a text is a tick multiple when it is this close to one
constexpr double TickTolerance = 1e-6;

} // namespace

int priceDecimals(Board board)
{
    return board == Board::Fund ? 3 : 2;
}

double priceTick(Board board)
{
    return board == Board::Fund ? 0.001 : 0.01;
}

int maximumOrderQuantity(Board board)
{
    switch (board) {
    case Board::Main: return 1000000;
    case Board::ChiNext: return 300000;
    case Board::Star: return 100000;
    default: return 0;
    }
}

double cageBase(TradeSide side, const CurrentQuote &current)
{
    const double best =
        side == TradeSide::Buy ? current.quote.askPrice(1) : current.quote.bidPrice(1);
    if (best > 0)
        return best;
    if (current.price > 0)
        return current.price;
    return current.prevClose;
}

PriceRange priceCage(Board board, TradeSide side, double base)
{
    const double tick = priceTick(board);
    const int decimals = priceDecimals(board);
    PriceRange range{0, std::numeric_limits<double>::infinity()};
    if (side == TradeSide::Buy) {
        const double percent = base * 1.02;
        const double bound = board == Board::Star ? percent : std::max(percent, base + 10 * tick);
        // the highest whole tick within the bound
        range.high = std::floor(roundTo(bound, 6) / tick + TickTolerance) * tick;
        range.high = roundTo(range.high, decimals);
    } else {
        const double percent = base * 0.98;
        const double bound = board == Board::Star ? percent : std::min(percent, base - 10 * tick);
        range.low = roundTo(std::ceil(roundTo(bound, 6) / tick - TickTolerance) * tick, decimals);
        range.low = std::max(range.low, 0.0);
    }
    return range;
}

QString checkLimitPrice(const TradeRuleSettings &rules, TradeSide side, const CurrentQuote &current,
                        double limitPrice, int quantity)
{
    if (!std::isfinite(limitPrice) || limitPrice <= 0)
        return msg::trade::LimitPriceNotPositive;
    const Board board = boardOf(current.code);
    const double ticks = limitPrice / priceTick(board);
    if (std::fabs(ticks - std::round(ticks)) > TickTolerance)
        return msg::trade::limitPriceNotWholeTicks(priceDecimals(board));
    if (!rules.enabled)
        return {};
    if (current.prevClose > 0) {
        const PriceLimits limits = priceLimits(board, current.prevClose);
        if (limitPrice > limits.up + PriceTolerance || limitPrice < limits.down - PriceTolerance)
            return msg::trade::LimitPriceOutsideLimits;
    }
    const double base = cageBase(side, current);
    if (base > 0) {
        const PriceRange cage = priceCage(board, side, base);
        if (limitPrice > cage.high + PriceTolerance || limitPrice < cage.low - PriceTolerance) {
            // the range named is the one the price may take today: the cage within the limits
            const PriceLimits limits = priceLimits(board, current.prevClose);
            const double low = current.prevClose > 0 ? std::max(cage.low, limits.down) : cage.low;
            const double high = current.prevClose > 0 ? std::min(cage.high, limits.up) : cage.high;
            return msg::trade::limitPriceOutsideCage(low, high, priceDecimals(board));
        }
    }
    const int maximum = maximumOrderQuantity(board);
    if (maximum > 0 && quantity > maximum)
        return msg::trade::orderQuantityTooLarge(maximum);
    return {};
}

double suggestedLimitPrice(TradeSide side, const CurrentQuote &current)
{
    const double best =
        side == TradeSide::Buy ? current.quote.askPrice(1) : current.quote.bidPrice(1);
    return best > 0 ? best : current.price;
}

} // namespace yanlan
