#include "AShareRules.h"

#include "TradeMessages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <cmath>
#include <limits>

namespace yanlan {

namespace {

constexpr double StampDutyRate = 0.0005;
constexpr double TransferFeeRate = 0.00001;

bool startsWithAny(const QString &code, std::initializer_list<const char *> heads)
{
    for (const char *head : heads) {
        if (code.startsWith(QLatin1String(head)))
            return true;
    }
    return false;
}

} // namespace

Board boardOf(const QString &prefixedCode)
{
    const QString full = trimText(prefixedCode).toLower();
    const QString market = full.left(2);
    const QString code = full.mid(2);
    if (code.size() != 6)
        return Board::Other;
    for (const QChar c : code) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return Board::Other;
    }
    if (market == QLatin1String("sh")) {
        if (startsWithAny(code, {"600", "601", "603", "605"}))
            return Board::Main;
        if (startsWithAny(code, {"688", "689"}))
            return Board::Star;
        if (code.startsWith(QLatin1Char('5')))
            return Board::Fund;
        if (code.startsWith(QLatin1String("000")))
            return Board::Index;
    } else if (market == QLatin1String("sz")) {
        if (startsWithAny(code, {"000", "001", "002", "003"}))
            return Board::Main;
        if (startsWithAny(code, {"300", "301"}))
            return Board::ChiNext;
        if (startsWithAny(code, {"15", "16"}))
            return Board::Fund;
        if (code.startsWith(QLatin1String("399")))
            return Board::Index;
    }
    return Board::Other;
}

bool isStock(Board board)
{
    return board == Board::Main || board == Board::ChiNext || board == Board::Star;
}

double TradeCosts::total() const
{
    return roundTo2(commission + stampDuty + transferFee);
}

TradeCosts tradeCosts(const TradeRuleSettings &rules, Board board, TradeSide side, double amount)
{
    TradeCosts costs;
    const double value = std::fabs(amount);
    costs.commission =
        std::max(roundTo2(value * rules.commissionRate / 100), roundTo2(rules.minCommission));
    if (isStock(board)) {
        if (side == TradeSide::Sell)
            costs.stampDuty = roundTo2(value * StampDutyRate);
        costs.transferFee = roundTo2(value * TransferFeeRate);
    }
    return costs;
}

QString lotRefusal(Board board, TradeSide side, int quantity, int heldQuantity, int sellable)
{
    if (side == TradeSide::Buy) {
        if (board == Board::Star)
            return quantity < 200 ? msg::trade::StarBuyMinimum : QString();
        return quantity % 100 != 0 ? msg::trade::BuyLot : QString();
    }
    if (board == Board::Star)
        return (quantity < 200 && quantity != sellable) ? msg::trade::StarSellMinimum : QString();
    // whole lots, or whole lots together with the position's odd remainder
    const int oddRemainder = heldQuantity % 100;
    if (quantity % 100 == 0 || (oddRemainder != 0 && quantity % 100 == oddRemainder))
        return {};
    return msg::trade::SellLot;
}

namespace {

PriceLimits limitsWithin(double prevClose, double band, int decimals)
{
    PriceLimits limits;
    limits.decimals = decimals;
    limits.up = roundTo(prevClose * (1 + band), decimals);
    limits.down = roundTo(prevClose * (1 - band), decimals);
    return limits;
}

} // namespace

PriceLimits priceLimits(Board board, double prevClose)
{
    const double band = (board == Board::ChiNext || board == Board::Star) ? 0.2 : 0.1;
    return limitsWithin(prevClose, band, board == Board::Fund ? 3 : 2);
}

PriceLimits plainPriceLimits(double prevClose)
{
    return limitsWithin(prevClose, 0.1, 2);
}

QString limitRefusal(Board board, TradeSide side, double price, double prevClose,
                     double bestAskVolume, double bestBidVolume)
{
    if (prevClose <= 0 || price <= 0)
        return {};
    const PriceLimits limits = priceLimits(board, prevClose);
    const double shown = roundTo(price, limits.decimals);
    if (side == TradeSide::Buy && shown >= limits.up && bestAskVolume <= 0)
        return msg::trade::LimitUpSealed;
    if (side == TradeSide::Sell && shown <= limits.down && bestBidVolume <= 0)
        return msg::trade::LimitDownSealed;
    return {};
}

QString kindRefusal(Board board)
{
    if (board == Board::Index)
        return msg::trade::IndexNotTraded;
    if (board == Board::Other)
        return msg::trade::KindNotTraded;
    return {};
}

bool inTradingSession(const QDateTime &when)
{
    const int weekday = when.date().dayOfWeek();
    if (weekday < 1 || weekday > 5)
        return false;
    const QTime t = when.time();
    return (t >= QTime(9, 30) && t < QTime(11, 30)) || (t >= QTime(13, 0) && t < QTime(15, 0));
}

int largestBuyableQuantity(const TradeRuleSettings &rules, Board board, double price, double cash)
{
    if (!(price > 0) || !(cash > 0) || !std::isfinite(price) || !std::isfinite(cash) ||
        !kindRefusal(board).isEmpty())
        return 0;
    auto fits = [&](qint64 quantity) {
        const double amount = roundTo2(static_cast<double>(quantity) * price);
        return roundTo2(amount + tradeCosts(rules, board, TradeSide::Buy, amount).total()) <=
               roundTo2(cash);
    };
    const qint64 step = board == Board::Star ? 1 : 100;
    const qint64 smallest = board == Board::Star ? 200 : 100;
    // costs only lower what the cash buys, so start from the cash alone and step down
    // capped before the conversion: a quotient past the integers has no integer value
    const double most = std::floor(cash / price);
    qint64 quantity = most < std::numeric_limits<int>::max() ? static_cast<qint64>(most)
                                                             : std::numeric_limits<int>::max();
    // The amount with its costs grows with the quantity, so the largest quantity that fits
    // is found by halving, in steps: stepping down one lot at a time from the cash alone
    // takes the costs' worth of steps, half a million of them for a large STAR account.
    qint64 low = 0; // in steps; no shares always fit
    qint64 high = quantity / step;
    while (low < high) {
        const qint64 middle = low + (high - low + 1) / 2;
        if (fits(middle * step))
            low = middle;
        else
            high = middle - 1;
    }
    quantity = low * step;
    return quantity >= smallest ? static_cast<int>(quantity) : 0;
}

} // namespace yanlan
