#include "OrderFixture.h"
#include "TestMetaTypes.h"
#include "TradingFixture.h"
#include "common/NumberFormat.h"
#include "market/QuoteClient.h"
#include "trading/BuyOrder.h"
#include "trading/LimitOrder.h"
#include "trading/OrderCancel.h"
#include "trading/SellOrder.h"
#include "trading/TradeMessages.h"
#include "trading/WaitingOrders.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

OrderOutcome place(OrderFixture &f, int account, TradeSide side, const QString &price, int quantity,
                   const StockQuote &quote, const QString &code = QStringLiteral("sz000001"))
{
    const CurrentQuote current = f.lookedUp(account, side, quote, code);
    OrderInput input =
        orderInput(account, QString::number(quantity), formatShort(quote.price()), code.mid(2));
    return placeLimitOrder(input, side, price, current, f.rules, f.clock, f.t.ledger(), f.prompter);
}

// Shares of sz000001 held since an earlier day, at 8 yuan.
void holdEarlier(OrderFixture &f, int account, int quantity)
{
    f.t.addTrade(account, QStringLiteral("sz000001"), QStringLiteral("示例股份"), 1, quantity, 8, 0,
                 EarlierDay);
    f.t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (%1,'sz000001',%2,8)")
                 .arg(account)
                 .arg(quantity));
    f.t.exec(QStringLiteral("UPDATE tAccount SET YE=YE-%1 WHERE CODE=%2")
                 .arg(quantity * 8)
                 .arg(account));
}

} // namespace

class TestTradingLimitOrders : public QObject
{
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void waitingOrdersFreeze_data();
    void waitingOrdersFreeze();
    void unplaceableRowsHoldNothingBack_data();
    void unplaceableRowsHoldNothingBack();
    void marketOrdersSeeOnlyAvailableFigures();
    void marketableOrderFillsAtOnce();
    void fillBooksAsAMarketOrderDoes_data();
    void fillBooksAsAMarketOrderDoes();
    void fillReReadsTheAccount_data();
    void fillReReadsTheAccount();
    void earlierOrdersFillFirst();
    void quotesFromTheServiceFillAndLapse();
    void lapseAtStart();
    void cancel();
    void cancelAll();
    void declinedQuestionWritesNothing();
};

void TestTradingLimitOrders::checks_data()
{
    QTest::addColumn<bool>("rules");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("prevClose");
    QTest::addColumn<double>("best"); // 卖一 and 买一 alike
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("refusal"); // empty: the order waits

    const auto buy = TradeSide::Buy;
    const auto sell = TradeSide::Sell;
    const QString main = QStringLiteral("sz000001");
    QTest::newRow("zero price") << false << main << 10.0 << 10.0 << buy << "0" << 100
                                << msg::trade::LimitPriceNotPositive;
    QTest::newRow("negative price") << false << main << 10.0 << 10.0 << buy << "-9.5" << 100
                                    << msg::trade::LimitPriceNotPositive;
    QTest::newRow("price between ticks") << false << main << 10.0 << 10.0 << buy << "9.505" << 100
                                         << "对不起,委托价格必须是0.01元的整数倍!";
    QTest::newRow("fund price between ticks")
        << false << "sh510300" << 3.0 << 3.0 << buy << "2.9995" << 100
        << "对不起,委托价格必须是0.001元的整数倍!";
    QTest::newRow("fund price of whole ticks")
        << false << "sh510300" << 3.0 << 3.0 << buy << "2.995" << 100 << "";
    QTest::newRow("plain account: no limits, no cage")
        << false << main << 10.0 << 10.0 << buy << "12.00" << 100 << "";
    QTest::newRow("above limit-up") << true << main << 10.0 << 10.0 << buy << "11.01" << 100
                                    << msg::trade::LimitPriceOutsideLimits;
    QTest::newRow("below limit-down") << true << main << 10.0 << 10.0 << sell << "8.99" << 100
                                      << msg::trade::LimitPriceOutsideLimits;
    // 2 % of 10.00 is more than 10 ticks
    QTest::newRow("buy above the cage")
        << true << main << 10.0 << 10.0 << buy << "10.21" << 100
        << "对不起,委托价格超出价格笼子,有效范围为 9.00 至 10.20 元!";
    QTest::newRow("buy at the cage's bound")
        << true << main << 10.0 << 10.0 << buy << "10.20" << 100 << "";
    QTest::newRow("sell below the cage")
        << true << main << 10.0 << 10.0 << sell << "9.79" << 100
        << "对不起,委托价格超出价格笼子,有效范围为 9.80 至 11.00 元!";
    QTest::newRow("sell at the cage's bound")
        << true << main << 10.0 << 10.0 << sell << "9.80" << 100 << "";
    // at 2 yuan 10 ticks are more than 2 %
    QTest::newRow("cheap buy: ten ticks up")
        << true << main << 2.0 << 2.0 << buy << "2.10" << 100 << "";
    QTest::newRow("cheap buy past ten ticks")
        << true << main << 2.0 << 2.0 << buy << "2.11" << 100
        << "对不起,委托价格超出价格笼子,有效范围为 1.80 至 2.10 元!";
    QTest::newRow("cheap sell: ten ticks down")
        << true << main << 2.0 << 2.0 << sell << "1.90" << 100 << "";
    // STAR keeps the 2 % bound alone
    QTest::newRow("STAR cheap buy past 2 %")
        << true << "sh688001" << 2.0 << 2.0 << buy << "2.05" << 200
        << "对不起,委托价格超出价格笼子,有效范围为 1.60 至 2.04 元!";
    QTest::newRow("STAR cheap buy at 2 %")
        << true << "sh688001" << 2.0 << 2.0 << buy << "2.04" << 200 << "";
    QTest::newRow("main board maximum") << true << main << 0.05 << 0.05 << buy << "0.05" << 1000100
                                        << "对不起,单笔委托数量不能超过1000000股!";
    QTest::newRow("main board at the maximum")
        << true << main << 0.05 << 0.05 << buy << "0.05" << 1000000 << "";
    QTest::newRow("ChiNext maximum") << true << "sz300001" << 0.05 << 0.05 << buy << "0.05"
                                     << 300100 << "对不起,单笔委托数量不能超过300000股!";
    QTest::newRow("STAR maximum") << true << "sh688001" << 0.05 << 0.05 << buy << "0.05" << 100001
                                  << "对不起,单笔委托数量不能超过100000股!";
    QTest::newRow("cash at the limit price")
        << false << main << 10.0 << 10.0 << buy << "9.00" << 11200 << msg::trade::CashShort;
    QTest::newRow("cash at the limit price is enough")
        << false << main << 10.0 << 10.0 << buy << "9.00" << 11100 << "";
    QTest::newRow("costs count against the cash")
        << true << main << 10.0 << 10.0 << buy << "10.00" << 10000 << msg::trade::CashShort;
    QTest::newRow("sell more than is held") << false << main << 10.0 << 10.0 << sell << "10.50"
                                            << 1100 << msg::trade::sellableExceeded(1000);
    // the checks every order runs come first
    QTest::newRow("lots first") << true << main << 10.0 << 10.0 << buy << "10.215" << 150
                                << msg::trade::BuyLot;
}

void TestTradingLimitOrders::checks()
{
    QFETCH(bool, rules);
    QFETCH(QString, code);
    QFETCH(double, prevClose);
    QFETCH(double, best);
    QFETCH(TradeSide, side);
    QFETCH(QString, price);
    QFETCH(int, quantity);
    QFETCH(QString, refusal);

    OrderFixture f;
    if (rules)
        f.tradeByRules(1);
    f.t.addTrade(1, code, QStringLiteral("示例股份"), 1, 1000, 8, 0, EarlierDay);
    f.t.exec(
        QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'%1',1000,8)").arg(code));
    f.t.exec(QStringLiteral("UPDATE tAccount SET YE=100000 WHERE CODE=1"));
    const double tick = code == QLatin1String("sh510300") ? 0.001 : 0.01;
    // nobody at the price: the order cannot fill at once whatever it passes
    const StockQuote quote = bookQuote(prevClose, best, {{100, best - tick}}, {{100, best + tick}});
    const CurrentQuote current = f.lookedUp(1, side, quote, code);
    // the cage is measured from the best price on the order's side
    CurrentQuote atBest = current;
    atBest.quote = bookQuote(prevClose, best, {{100, best}}, {{100, best}});
    f.t.takeStatements();

    const OrderInput input =
        orderInput(1, QString::number(quantity), formatShort(best), code.mid(2));
    const OrderOutcome outcome =
        placeLimitOrder(input, side, price, atBest, f.rules, f.clock, f.t.ledger(), f.prompter);
    if (refusal.isEmpty()) {
        QCOMPARE(outcome, OrderOutcome::Done);
        QCOMPARE(f.orders().size(), 1);
    } else {
        QCOMPARE(outcome, OrderOutcome::Refused);
        QCOMPARE(f.prompter.informed, QStringList{refusal});
        QVERIFY(f.prompter.asked.isEmpty());
        QVERIFY(f.t.takeStatements().isEmpty()); // nothing written, nothing read
    }
}

void TestTradingLimitOrders::waitingOrdersFreeze_data()
{
    QTest::addColumn<bool>("rules");
    QTest::addColumn<double>("frozenCash");
    QTest::newRow("plain account: the amount") << false << 9500.0;
    // commission at its minimum of 5 and 0.001 % transfer fee on 9500
    QTest::newRow("by the rules: amount and costs") << true << 9505.1;
}

// A waiting buy holds its cash back, a waiting sell its shares; the account's cash stays.
void TestTradingLimitOrders::waitingOrdersFreeze()
{
    QFETCH(bool, rules);
    QFETCH(double, frozenCash);
    OrderFixture f;
    if (rules)
        f.tradeByRules(1);
    holdEarlier(f, 1, 1000); // cash 92000
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.50"), 1000, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Sell, QStringLiteral("10.50"), 600, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.informed,
             QStringList({msg::trade::OrderWaiting, msg::trade::OrderWaiting}));
    QCOMPARE(f.prompter.asked.first(),
             rules ? QStringLiteral("请确认是否买入\r限价委托 委托价格 9.50 元\r"
                                    "sz000001 示例股份 1000 股 × 9.50 = 9500.00 元,费用 5.10 元")
                   : QStringLiteral("请确认是否买入\r限价委托 委托价格 9.50 元\r"
                                    "sz000001 示例股份 1000 股 × 9.50 = 9500.00 元"));

    QCOMPARE(f.t.scalar(QStringLiteral("SELECT YE FROM tAccount WHERE CODE=1")),
             QStringLiteral("92000"));
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=1")),
             QStringLiteral("1000"));
    QCOMPARE(f.frozen(1).cash, frozenCash);
    QCOMPARE(f.frozen(1).shares, qint64(600));
    QCOMPARE(f.frozen(2).cash, 0.0); // other accounts hold nothing back

    const CurrentQuote buyPanel = f.lookedUp(1, TradeSide::Buy, tenYuanQuote());
    QCOMPARE(buyPanel.cash, 92000 - frozenCash);
    const CurrentQuote sellPanel = f.lookedUp(1, TradeSide::Sell, tenYuanQuote());
    QCOMPARE(sellPanel.sellableQuantity, 400);

    const QVector<OrderRecord> rows = f.orders();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).state, OrderState::Waiting);
    QCOMPARE(orderStateText(rows.at(0).state), QStringLiteral("已报"));
    QCOMPARE(rows.at(1).order.side, TradeSide::Sell);
}

void TestTradingLimitOrders::unplaceableRowsHoldNothingBack_data()
{
    // Code, Side, Quantity, Frozen, Day of a waiting row of sz000001 the program cannot place
    QTest::addColumn<QString>("row");
    QTest::newRow("buy freezing a negative amount") << "1,1,100,-50000,'%1'";
    QTest::newRow("sell of a negative quantity") << "1,2,-500,0,'%1'";
    QTest::newRow("buy of account 9") << "9,1,100,5000,'%1'";
    QTest::newRow("side 7") << "1,7,300,3000,'%1'";
    QTest::newRow("sell of a garbage day") << "1,2,300,0,'garbage'";
}

// A row the program cannot place neither raises nor lowers 可用余额 and 可卖数量, and is not
// listed with the account's orders.
void TestTradingLimitOrders::unplaceableRowsHoldNothingBack()
{
    QFETCH(QString, row);
    OrderFixture f;
    holdEarlier(f, 1, 1000); // cash 92000
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.50"), 1000, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Sell, QStringLiteral("10.50"), 600, tenYuanQuote()),
             OrderOutcome::Done);
    f.t.exec(QStringLiteral("INSERT INTO tOrder (Code,Side,Quantity,Frozen,Day,GP,GPName,Price,"
                            "Placed,State) VALUES (%1,'sz000001','示例股份',10,'%2',0)")
                 .arg(row.arg(f.clock.today().toString(QStringLiteral("yyyy-MM-dd"))),
                      f.clock.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));

    QCOMPARE(f.lookedUp(1, TradeSide::Buy, tenYuanQuote()).cash, 92000 - 9500.0);
    QCOMPARE(f.lookedUp(1, TradeSide::Sell, tenYuanQuote()).sellableQuantity, 400);
    QCOMPARE(f.orders().size(), 2);
}

// Orders at the market keep their checks but meet the figures less what waits.
void TestTradingLimitOrders::marketOrdersSeeOnlyAvailableFigures()
{
    OrderFixture f;
    holdEarlier(f, 1, 1000); // cash 92000
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.00"), 9000, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Sell, QStringLiteral("10.50"), 700, tenYuanQuote()),
             OrderOutcome::Done);
    f.prompter.clear();

    // 11000 left: 1200 shares at 10 are too many, 1100 are not
    QCOMPARE(placeBuyOrder(orderInput(1, QStringLiteral("1200"), QStringLiteral("10")),
                           f.lookedUp(1, TradeSide::Buy, tenYuanQuote()), f.t.ledger(), f.prompter),
             OrderOutcome::Refused);
    QCOMPARE(f.prompter.informed, QStringList{msg::trade::CashShort});
    QCOMPARE(placeSellOrder(orderInput(1, QStringLiteral("400"), QStringLiteral("10")),
                            f.lookedUp(1, TradeSide::Sell, tenYuanQuote()), f.t.ledger(),
                            f.prompter),
             OrderOutcome::Refused);
    QCOMPARE(f.prompter.informed.last(), msg::trade::sellableExceeded(300));
    QCOMPARE(placeBuyOrder(orderInput(1, QStringLiteral("1100"), QStringLiteral("10")),
                           f.lookedUp(1, TradeSide::Buy, tenYuanQuote()), f.t.ledger(), f.prompter),
             OrderOutcome::Done);
}

// An order the book can fill when it is placed fills there and then.
void TestTradingLimitOrders::marketableOrderFillsAtOnce()
{
    OrderFixture f;
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("10.01"), 500, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.informed, QStringList{msg::trade::BuyDone});
    const QVector<OrderRecord> rows = f.orders();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).state, OrderState::Filled);
    // 300 at 10.00 and 200 at 10.01
    QCOMPARE(rows.at(0).fillPrice, 10.004);
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT je FROM tJXC")), QStringLiteral("5002"));
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT JXCID=(SELECT AutoID FROM tJXC) FROM tOrder")),
             QStringLiteral("1"));
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT YE FROM tAccount WHERE CODE=1")),
             QStringLiteral("94998"));
    QCOMPARE(f.frozen(1).cash, 0.0);
}

void TestTradingLimitOrders::fillBooksAsAMarketOrderDoes_data()
{
    QTest::addColumn<bool>("rules");
    QTest::addColumn<TradeSide>("side");
    QTest::newRow("plain buy") << false << TradeSide::Buy;
    QTest::newRow("plain sell") << false << TradeSide::Sell;
    QTest::newRow("buy by the rules") << true << TradeSide::Buy;
    QTest::newRow("sell by the rules") << true << TradeSide::Sell;
}

// A fill and an order at the market at the fill's price write the same statements: one
// booking routine serves both.
void TestTradingLimitOrders::fillBooksAsAMarketOrderDoes()
{
    QFETCH(bool, rules);
    QFETCH(TradeSide, side);
    const bool buy = side == TradeSide::Buy;
    const StockQuote quote = buy ? bookQuote(10, 10, {{300, 9.99}}, {{1000, 10.00}})
                                 : bookQuote(10, 10, {{1000, 9.99}}, {{300, 10.00}});
    const double price = buy ? 10.00 : 9.99;

    OrderFixture market;
    OrderFixture limit;
    for (OrderFixture *f : {&market, &limit}) {
        if (rules)
            f->tradeByRules(1);
        holdEarlier(*f, 1, 1000);
        f->t.takeStatements();
    }
    const TradeSide panel = buy ? TradeSide::Buy : TradeSide::Sell;
    CurrentQuote current = market.lookedUp(1, panel, quote);
    current.price = price;
    market.t.takeStatements();
    const OrderInput input = orderInput(1, QStringLiteral("500"), formatShort(price));
    QCOMPARE(buy ? placeBuyOrder(input, current, market.rules.of(AccountCode(1)), market.clock,
                                 market.t.ledger(), market.prompter)
                 : placeSellOrder(input, current, market.rules.of(AccountCode(1)), market.clock,
                                  market.t.ledger(), market.prompter),
             OrderOutcome::Done);
    const QStringList booked = market.t.takeStatements();

    QCOMPARE(place(limit, 1, side, formatShort(price), 500, quote), OrderOutcome::Done);
    const QString fill = limit.t.takeStatements().join(QLatin1Char('\n'));
    QVERIFY2(fill.contains(booked.join(QLatin1Char('\n'))), qPrintable(fill));
    QCOMPARE(limit.orders().at(0).state, OrderState::Filled);
    // the same rows but for the moment they were written
    auto withoutTimes = [](QStringList rows) {
        rows.replaceInStrings(
            QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")),
            QStringLiteral("T"));
        return rows;
    };
    QCOMPARE(withoutTimes(committedRows(limit.t.path())),
             withoutTimes(committedRows(market.t.path())));
}

void TestTradingLimitOrders::fillReReadsTheAccount_data()
{
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<QStringList>("elsewhere");
    QTest::addColumn<QString>("remark");

    QTest::newRow("cash spent since placement")
        << TradeSide::Buy << QStringList{QStringLiteral("UPDATE tAccount SET YE=5000 WHERE CODE=1")}
        << msg::trade::CashShort;
    QTest::newRow("shares sold since placement")
        << TradeSide::Sell
        << QStringList{QStringLiteral("UPDATE tStore SET SL=400 WHERE CODE=1"),
                       QStringLiteral(
                           "INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,cbj,flag,dtDate) VALUES "
                           "(1,'sz000001','示例股份',600,9,5400,8,2,'2001-02-06 10:00:00')")}
        << msg::trade::sellableExceeded(400);
    // all of the position was sold and bought back today: none of it may be sold before tomorrow
    QTest::newRow("T+1 at fill time")
        << TradeSide::Sell
        << QStringList{QStringLiteral("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,cbj,flag) VALUES "
                                      "(1,'sz000001','示例股份',1000,9,9000,8,2)"),
                       QStringLiteral("INSERT INTO tJXC (Code,GP,GPName,sl,dj,je,flag) VALUES "
                                      "(1,'sz000001','示例股份',1000,9,9000,1)")}
        << msg::trade::sellableExceeded(0);
}

// A fill trusts nothing read when the order was placed: another copy of the program may have
// spent the cash or sold the shares. An order that can no longer be paid or delivered becomes
// 废单 with the reason, and nothing is booked.
void TestTradingLimitOrders::fillReReadsTheAccount()
{
    QFETCH(TradeSide, side);
    QFETCH(QStringList, elsewhere);
    QFETCH(QString, remark);
    OrderFixture f;
    holdEarlier(f, 1, 1000);
    const bool buy = side == TradeSide::Buy;
    QCOMPARE(place(f, 1, side, buy ? QStringLiteral("9.50") : QStringLiteral("10.50"), 1000,
                   tenYuanQuote()),
             OrderOutcome::Done);
    for (const QString &sql : std::as_const(elsewhere))
        f.t.exec(sql);
    const QStringList before = committedRows(f.t.path());

    WaitingOrders orders(f.t.ledger(), f.rules, f.clock);
    QVERIFY(orders.reload());
    QSignalSpy notices(&orders, &WaitingOrders::notice);
    orders.onQuote(QStringLiteral("sz000001"),
                   buy ? bookQuote(10, 9.5, {{100, 9.49}}, {{5000, 9.50}})
                       : bookQuote(10, 10.5, {{5000, 10.50}}, {{100, 10.51}}));

    const QVector<OrderRecord> rows = f.orders();
    QCOMPARE(rows.at(0).state, OrderState::Refused);
    QCOMPARE(orderStateText(rows.at(0).state), QStringLiteral("废单"));
    QCOMPARE(rows.at(0).remark, remark);
    QCOMPARE(committedRows(f.t.path()), before);
    QCOMPARE(f.frozen(1).cash, 0.0);
    QCOMPARE(f.frozen(1).shares, qint64(0));
    QCOMPARE(notices.size(), 1);
    QVERIFY(orders.codes().isEmpty());
}

// Orders on one code fill in the order they were placed, each from what the earlier left.
void TestTradingLimitOrders::earlierOrdersFillFirst()
{
    OrderFixture f;
    const StockQuote none = bookQuote(10, 10, {{100, 9.90}}, {{100, 10.10}});
    QCOMPARE(place(f, 2, TradeSide::Buy, QStringLiteral("10.00"), 800, none), OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("10.05"), 400, none), OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("10.00"), 200, none), OrderOutcome::Done);

    WaitingOrders orders(f.t.ledger(), f.rules, f.clock);
    QVERIFY(orders.reload());
    QCOMPARE(orders.codes(), QStringList{QStringLiteral("sz000001")});
    QSignalSpy changed(&orders, &WaitingOrders::ordersChanged);
    orders.onQuote(QStringLiteral("SZ000001"), bookQuote(10, 10, {{100, 9.99}}, {{1000, 10.00}}));
    QCOMPARE(changed.size(), 1);
    // 800 of account 2 first, then 200 of account 1's second order: its first wants 400 of 200 left
    QCOMPARE(f.orders(2).at(0).state, OrderState::Filled);
    QCOMPARE(f.orders(1).at(0).state, OrderState::Waiting);
    QCOMPARE(f.orders(1).at(1).state, OrderState::Filled);
    QCOMPARE(orders.ordersOf(QStringLiteral("sz000001")).size(), 1);

    // a quote that fills nothing touches nothing
    f.t.takeStatements();
    orders.onQuote(QStringLiteral("sz000001"), bookQuote(10, 10, {{100, 9.99}}, {{1000, 10.10}}));
    QVERIFY(f.t.takeStatements().isEmpty());
    QCOMPARE(changed.size(), 1);
}

// The waiting orders are handed quotes fetched from a real quote service on loopback.
void TestTradingLimitOrders::quotesFromTheServiceFillAndLapse()
{
    OrderFixture f;
    holdEarlier(f, 1, 1000);
    const StockQuote quiet = bookQuote(10, 10, {{100, 9.90}}, {{100, 10.10}});
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.80"), 500, quiet), OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Sell, QStringLiteral("10.30"), 500, quiet), OrderOutcome::Done);

    TestQuoteServer server;
    QuoteSettings settings;
    settings.host = server.host();
    WaitingOrders orders(f.t.ledger(), f.rules, f.clock);
    QVERIFY(orders.reload());
    auto deliver = [&](const QString &reply) {
        server.setQuote(QStringLiteral("sz000001"), reply);
        const LookupResult lookup = lookupQuote(settings, QStringLiteral("000001"));
        QCOMPARE(lookup.status, LookupResult::Status::Found);
        orders.onQuote(lookup.prefixedCode, parseQuote(lookup.body));
    };

    // the price comes down to the buy
    deliver(bookReply(QStringLiteral("sz000001"), 10, 9.8, {{1000, 9.79}}, {{2000, 9.80}}));
    QCOMPARE(f.orders().at(0).state, OrderState::Filled);
    QCOMPARE(f.orders().at(1).state, OrderState::Waiting);
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=1")),
             QStringLiteral("1500"));

    // next day's first quote: the sell did not fill on its day
    deliver(bookReply(QStringLiteral("sz000001"), 9.8, 10.5, {{1000, 10.50}}, {{2000, 10.51}},
                      f.clock.today().addDays(1)));
    const OrderRecord sell = f.orders().at(1);
    QCOMPARE(sell.state, OrderState::Cancelled);
    QCOMPARE(sell.remark, QStringLiteral("收盘未成交"));
    QCOMPARE(f.frozen(1).shares, qint64(0));
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tJXC WHERE flag=2")),
             QStringLiteral("0"));
    QVERIFY(orders.codes().isEmpty());
}

// Orders of an earlier day lapse when the program starts on a later one.
void TestTradingLimitOrders::lapseAtStart()
{
    OrderFixture f;
    const QDate today = f.clock.date;
    f.clock.date = today.addDays(-3);
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.00"), 100, tenYuanQuote(f.clock.date)),
             OrderOutcome::Done);
    f.clock.date = today;
    // today's order on another code: its quote would lapse the other's by itself
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.10"), 100, tenYuanQuote(),
                   QStringLiteral("sz000002")),
             OrderOutcome::Done);

    WaitingOrders orders(f.t.ledger(), f.rules, f.clock);
    QCOMPARE(orders.lapseEarlierDays(), 1);
    QCOMPARE(f.orders().at(0).state, OrderState::Cancelled);
    QCOMPARE(f.orders().at(0).remark, LapsedAtClose);
    QCOMPARE(f.orders().at(1).state, OrderState::Waiting);
    QCOMPARE(f.frozen(1).cash, 910.0);
    QCOMPARE(orders.codes(), QStringList{QStringLiteral("sz000002")});
    QCOMPARE(orders.lapseEarlierDays(), 0);
}

void TestTradingLimitOrders::cancel()
{
    OrderFixture f;
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.50"), 1000, tenYuanQuote()),
             OrderOutcome::Done);
    f.prompter.clear();

    f.prompter.answers = {false};
    QVERIFY(!cancelOrder(f.orders().at(0), f.t.ledger(), f.prompter, f.clock));
    QCOMPARE(f.prompter.askedDefaultNo,
             QStringList{QStringLiteral("请确认是否撤单\r买入 sz000001 示例股份 1000 股 × 9.50")});
    QCOMPARE(f.orders().at(0).state, OrderState::Waiting);

    f.prompter.clear();
    const OrderRecord waiting = f.orders().at(0);
    QVERIFY(cancelOrder(waiting, f.t.ledger(), f.prompter, f.clock));
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("撤单成功!")});
    QCOMPARE(f.orders().at(0).state, OrderState::Cancelled);
    QCOMPARE(f.orders().at(0).remark, QStringLiteral("用户撤单"));
    QCOMPARE(f.frozen(1).cash, 0.0);
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT YE FROM tAccount WHERE CODE=1")),
             QStringLiteral("100000"));

    // the grid's row was read before: the order is no longer waiting
    f.prompter.clear();
    QVERIFY(!cancelOrder(waiting, f.t.ledger(), f.prompter, f.clock));
    QCOMPARE(f.prompter.informed,
             QStringList{QStringLiteral("对不起,该委托已不在等待成交,不能撤单!")});

    // a filled order cannot be cancelled and asks nothing
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("10.00"), 100, tenYuanQuote()),
             OrderOutcome::Done);
    f.prompter.clear();
    QVERIFY(!cancelOrder(f.orders().at(1), f.t.ledger(), f.prompter, f.clock));
    QVERIFY(f.prompter.asked.isEmpty());
    QCOMPARE(f.orders().at(1).state, OrderState::Filled);
}

void TestTradingLimitOrders::cancelAll()
{
    OrderFixture f;
    holdEarlier(f, 1, 1000);
    QCOMPARE(place(f, 1, TradeSide::Buy, QStringLiteral("9.50"), 100, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(place(f, 1, TradeSide::Sell, QStringLiteral("10.50"), 100, tenYuanQuote()),
             OrderOutcome::Done);
    QCOMPARE(place(f, 2, TradeSide::Buy, QStringLiteral("9.50"), 100, tenYuanQuote()),
             OrderOutcome::Done);
    f.prompter.clear();

    f.prompter.answers = {false};
    QCOMPARE(cancelAllOrders(AccountCode(1), f.t.ledger(), f.prompter, f.clock), 0);
    QCOMPARE(f.prompter.askedDefaultNo,
             QStringList{QStringLiteral("请确认是否撤销全部 2 笔未成交委托")});
    QCOMPARE(cancelAllOrders(AccountCode(1), f.t.ledger(), f.prompter, f.clock), 2);
    QCOMPARE(f.frozen(1).cash, 0.0);
    QCOMPARE(f.frozen(1).shares, qint64(0));
    QCOMPARE(f.orders(2).at(0).state, OrderState::Waiting); // another account's order stays
    f.prompter.clear();
    QCOMPARE(cancelAllOrders(AccountCode(1), f.t.ledger(), f.prompter, f.clock), 0);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("对不起,没有可撤的委托!")});
}

void TestTradingLimitOrders::declinedQuestionWritesNothing()
{
    OrderFixture f;
    f.prompter.answers = {false};
    const CurrentQuote current = f.lookedUp(1, TradeSide::Buy, tenYuanQuote());
    f.t.takeStatements();
    QCOMPARE(placeLimitOrder(orderInput(1, QStringLiteral("100"), QStringLiteral("10")),
                             TradeSide::Buy, QStringLiteral("10.00"), current, f.rules, f.clock,
                             f.t.ledger(), f.prompter),
             OrderOutcome::Cancelled);
    QVERIFY(f.t.takeStatements().isEmpty());
    QVERIFY(f.prompter.informed.isEmpty());
}

QTEST_GUILESS_MAIN(TestTradingLimitOrders)
#include "tst_trading_limit_orders.moc"
