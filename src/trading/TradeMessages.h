#pragma once

#include "common/TradeSide.h"

#include <QString>

#include <optional>

namespace yanlan::msg::trade {

inline const QString CodeEmpty = QStringLiteral("对不起,证券代码不能为空!");
inline const QString Suspended = QStringLiteral("对不起,该股已停牌,不能交易!");
inline const QString QuantityEmpty = QStringLiteral("对不起,数量不能为空或零!");
inline const QString QuantityNotWhole = QStringLiteral("对不起,数量只能为整数!");
inline const QString QuantityNegative = QStringLiteral("对不起,数量不能为负数!");
inline const QString QuantityTooLarge = QStringLiteral("对不起,数量超出范围!");
inline const QString PositionTooLarge = QStringLiteral("对不起,持仓数量超出范围!");
// a price no security has (1e308 from a broken service) makes the amount overflow
inline const QString AmountTooLarge = QStringLiteral("对不起,成交金额超出范围!");
inline const QString CashShort = QStringLiteral("对不起,帐户余额不足!");

// the A-share rules
inline const QString IndexNotTraded = QStringLiteral("对不起,指数不能交易!");
inline const QString KindNotTraded = QStringLiteral("对不起,该品种不支持交易!");
inline const QString BuyLot = QStringLiteral("对不起,买入数量必须是100股的整数倍!");
inline const QString StarBuyMinimum = QStringLiteral("对不起,科创板买入数量不能少于200股!");
inline const QString SellLot =
    QStringLiteral("对不起,卖出数量必须是100股的整数倍,零股须与整手一次卖出!");
inline const QString StarSellMinimum =
    QStringLiteral("对不起,科创板卖出数量不能少于200股,余股须一次卖出!");
inline const QString LimitUpSealed = QStringLiteral("对不起,该股涨停封板,无法买入!");
inline const QString LimitDownSealed = QStringLiteral("对不起,该股跌停封板,无法卖出!");
inline const QString OutOfSession = QStringLiteral("对不起,当前不在交易时段!");

inline QString sellableExceeded(int sellable)
{
    return QStringLiteral("对不起,卖出数量不能大于可卖数量(") + QString::number(sellable) +
           QStringLiteral(")!");
}

inline const QString ConfirmBuy = QStringLiteral("请确认是否买入");
inline const QString ConfirmSell = QStringLiteral("请确认是否卖出");

// The question and, on a second line, what is about to happen:
// "sz000001 平安银行 200 股 × 14.90 = 2980.00 元"; an account that trades by the A-share rules
// also sees the order's costs: "... = 2980.00 元,费用 5.03 元".
QString orderQuestion(const QString &question, const QString &prefixedCode, const QString &name,
                      int quantity, double price, std::optional<double> costs = std::nullopt);

// orders at a price
inline const QString MarketOrder = QStringLiteral("市价委托");
inline const QString LimitOrder = QStringLiteral("限价委托");
inline const QString LimitPriceNotPositive = QStringLiteral("对不起,委托价格必须大于零!");
QString limitPriceNotWholeTicks(int decimals);
inline const QString LimitPriceOutsideLimits = QStringLiteral("对不起,委托价格超出涨跌停价格!");
// the range a limit order's price may have under the price cage
QString limitPriceOutsideCage(double low, double high, int decimals);
QString orderQuantityTooLarge(int maximum);
inline const QString OrderWaiting = QStringLiteral("委托成功,等待成交!");
QString limitOrderQuestion(const QString &question, const QString &prefixedCode,
                           const QString &name, int quantity, double limitPrice, int decimals,
                           std::optional<double> costs = std::nullopt);

// the exchanges' market types
inline const QString MarketKindNotOffered =
    QStringLiteral("对不起,该证券所在交易所不接受这种委托方式!");
inline const QString NoAsksToBuy = QStringLiteral("对不起,卖盘没有委托,市价买入无法成交!");
inline const QString NoBidsToSell = QStringLiteral("对不起,买盘没有委托,市价卖出无法成交!");
QString fillOrKillShort(int available, TradeSide side);
inline const QString NoBidsToJoin = QStringLiteral("对不起,买盘没有委托,本方最优价格委托无法申报!");
inline const QString NoAsksToJoin = QStringLiteral("对不起,卖盘没有委托,本方最优价格委托无法申报!");
QString marketOrderQuantityTooLarge(int maximum);
// A market order's question: the type, then that the price is not known before it trades, with
// the best case the book offers now and what becomes of the rest.
struct MarketQuestion
{
    QString question; // ConfirmBuy or ConfirmSell
    QString prefixedCode;
    QString name;
    int quantity = 0;
    QString kindName;
    int filled = 0; // what the book fills now
    double amount = 0;
    double averagePrice = 0;
    std::optional<double> costs;
    int rest = 0;
    std::optional<double> restPrice; // the rest waits at this price; cancelled when none
    int decimals = 2;
};
QString marketOrderQuestion(const MarketQuestion &q);
// after a market order: what filled, and what became of the rest
QString marketOrderDone(TradeSide side, int filled, double averagePrice, int rest, bool rests,
                        int decimals);
// a limit order that filled in part as it arrived
QString limitOrderPartFilled(int filled, int quantity, double averagePrice, int decimals);
inline const QString RestCancelled = QStringLiteral("即时成交剩余撤销");
inline const QString MarketRefusedInAuction = QStringLiteral("对不起,集合竞价阶段只接受限价委托!");
inline const QString NoCancelInOpeningCall =
    QStringLiteral("对不起,09:20至09:25开盘集合竞价期间不能撤单!");
inline const QString NoCancelInClosingCall =
    QStringLiteral("对不起,14:57至15:00收盘集合竞价期间不能撤单!");
inline const QString WaitsForTheOpen = QStringLiteral("委托成功,等待开盘集合竞价!");

inline const QString BuyFailed = QStringLiteral("对不起,买入失败!");
inline const QString SellFailed = QStringLiteral("对不起,卖出失败!");
inline const QString BuyDone = QStringLiteral("买入成功!");
inline const QString SellDone = QStringLiteral("卖出成功!");

} // namespace yanlan::msg::trade
