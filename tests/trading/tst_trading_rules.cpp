// The A-share rules as plain functions: which board a code is on, the costs of an
// order, the lots, the price limits, the sessions and the largest buyable quantity.
#include "TestMetaTypes.h"
#include "trading/AShareRules.h"
#include "trading/TradeMessages.h"

#include <QTest>

using namespace yanlan;

class TestTradingRules : public QObject
{
    Q_OBJECT

private slots:
    void boards_data();
    void boards();
    void costs_data();
    void costs();
    void lots_data();
    void lots();
    void limits_data();
    void limits();
    void sealedLimit_data();
    void sealedLimit();
    void sessions_data();
    void sessions();
    void largestBuyable_data();
    void largestBuyable();
};

void TestTradingRules::boards_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<Board>("board");
    QTest::addColumn<QString>("refusal");
    const QString none;
    QTest::newRow("SH main 600000") << "sh600000" << Board::Main << none;
    QTest::newRow("SH main 605499") << "sh605499" << Board::Main << none;
    QTest::newRow("SZ main 000001 is a stock") << "sz000001" << Board::Main << none;
    QTest::newRow("SZ main 002594") << "sz002594" << Board::Main << none;
    QTest::newRow("ChiNext 300750") << "sz300750" << Board::ChiNext << none;
    QTest::newRow("ChiNext 301236") << "sz301236" << Board::ChiNext << none;
    QTest::newRow("STAR 688047") << "sh688047" << Board::Star << none;
    QTest::newRow("STAR 689009") << "sh689009" << Board::Star << none;
    QTest::newRow("SH fund 510500") << "sh510500" << Board::Fund << none;
    QTest::newRow("SZ fund 159915") << "sz159915" << Board::Fund << none;
    QTest::newRow("SZ fund 161005") << "sz161005" << Board::Fund << none;
    QTest::newRow("SH index 000001 is an index")
        << "sh000001" << Board::Index << msg::trade::IndexNotTraded;
    QTest::newRow("SZ index 399001") << "sz399001" << Board::Index << msg::trade::IndexNotTraded;
    QTest::newRow("SH B share") << "sh900901" << Board::Other << msg::trade::KindNotTraded;
    QTest::newRow("SZ B share") << "sz200002" << Board::Other << msg::trade::KindNotTraded;
    QTest::newRow("SZ bond") << "sz127050" << Board::Other << msg::trade::KindNotTraded;
    QTest::newRow("SH repo") << "sh204001" << Board::Other << msg::trade::KindNotTraded;
    QTest::newRow("upper-case prefix") << "SH600000" << Board::Main << none;
    QTest::newRow("not six digits") << "sh60000" << Board::Other << msg::trade::KindNotTraded;
    QTest::newRow("unknown market") << "bj830799" << Board::Other << msg::trade::KindNotTraded;
}

void TestTradingRules::boards()
{
    QFETCH(QString, code);
    QFETCH(Board, board);
    QFETCH(QString, refusal);
    QCOMPARE(boardOf(code), board);
    QCOMPARE(kindRefusal(boardOf(code)), refusal);
}

void TestTradingRules::costs_data()
{
    QTest::addColumn<Board>("board");
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("commission");
    QTest::addColumn<double>("stampDuty");
    QTest::addColumn<double>("transferFee");
    QTest::addColumn<double>("total");
    // at the default rates
    QTest::newRow("buy 1000 at 10.00: minimum commission")
        << Board::Main << TradeSide::Buy << 10000.0 << 0.025 << 5.0 << 5.0 << 0.0 << 0.1 << 5.1;
    QTest::newRow("sell 1000 at 11.00: stamp duty")
        << Board::Main << TradeSide::Sell << 11000.0 << 0.025 << 5.0 << 5.0 << 5.5 << 0.11 << 10.61;
    QTest::newRow("buy 10000 at 25.00: rate above the minimum")
        << Board::Main << TradeSide::Buy << 250000.0 << 0.025 << 5.0 << 62.5 << 0.0 << 2.5 << 65.0;
    QTest::newRow("fund buy pays commission only")
        << Board::Fund << TradeSide::Buy << 8000.0 << 0.025 << 5.0 << 5.0 << 0.0 << 0.0 << 5.0;
    QTest::newRow("fund sell pays no stamp duty")
        << Board::Fund << TradeSide::Sell << 80000.0 << 0.025 << 5.0 << 20.0 << 0.0 << 0.0 << 20.0;
    QTest::newRow("STAR sell is a stock sell")
        << Board::Star << TradeSide::Sell << 40000.0 << 0.025 << 5.0 << 10.0 << 20.0 << 0.4 << 30.4;
    QTest::newRow("ChiNext buy") << Board::ChiNext << TradeSide::Buy << 100000.0 << 0.025 << 5.0
                                 << 25.0 << 0.0 << 1.0 << 26.0;
    // halves away from zero, each cost on its own: 0.025 % of 30050 is 7.5125
    QTest::newRow("commission rounded to the cent")
        << Board::Main << TradeSide::Sell << 30050.0 << 0.025 << 5.0 << 7.51 << 15.03 << 0.3
        << 22.84;
    QTest::newRow("transfer fee half a cent rounds up")
        << Board::Main << TradeSide::Buy << 50500.0 << 0.025 << 5.0 << 12.63 << 0.0 << 0.51
        << 13.14;
    QTest::newRow("own rate and minimum")
        << Board::Main << TradeSide::Buy << 10000.0 << 0.03 << 0.0 << 3.0 << 0.0 << 0.1 << 3.1;
    QTest::newRow("own minimum above the rate")
        << Board::Main << TradeSide::Buy << 100000.0 << 0.01 << 15.0 << 15.0 << 0.0 << 1.0 << 16.0;
}

void TestTradingRules::costs()
{
    QFETCH(Board, board);
    QFETCH(TradeSide, side);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, minimum);
    QFETCH(double, commission);
    QFETCH(double, stampDuty);
    QFETCH(double, transferFee);
    QFETCH(double, total);
    TradeRuleSettings rules;
    rules.enabled = true;
    rules.commissionRate = rate;
    rules.minCommission = minimum;
    const TradeCosts costs = tradeCosts(rules, board, side, amount);
    QCOMPARE(costs.commission, commission);
    QCOMPARE(costs.stampDuty, stampDuty);
    QCOMPARE(costs.transferFee, transferFee);
    QCOMPARE(costs.total(), total);
}

void TestTradingRules::lots_data()
{
    QTest::addColumn<Board>("board");
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("sellable");
    QTest::addColumn<QString>("refusal");
    const QString ok;
    QTest::newRow("buy 1000 main") << Board::Main << TradeSide::Buy << 1000 << 0 << 0 << ok;
    QTest::newRow("buy 100 main") << Board::Main << TradeSide::Buy << 100 << 0 << 0 << ok;
    QTest::newRow("buy 150 main") << Board::Main << TradeSide::Buy << 150 << 0 << 0
                                  << msg::trade::BuyLot;
    QTest::newRow("buy 50 main") << Board::Main << TradeSide::Buy << 50 << 0 << 0
                                 << msg::trade::BuyLot;
    QTest::newRow("buy 150 fund") << Board::Fund << TradeSide::Buy << 150 << 0 << 0
                                  << msg::trade::BuyLot;
    QTest::newRow("buy 250 ChiNext")
        << Board::ChiNext << TradeSide::Buy << 250 << 0 << 0 << msg::trade::BuyLot;
    QTest::newRow("buy 150 STAR") << Board::Star << TradeSide::Buy << 150 << 0 << 0
                                  << msg::trade::StarBuyMinimum;
    QTest::newRow("buy 199 STAR") << Board::Star << TradeSide::Buy << 199 << 0 << 0
                                  << msg::trade::StarBuyMinimum;
    QTest::newRow("buy 200 STAR") << Board::Star << TradeSide::Buy << 200 << 0 << 0 << ok;
    QTest::newRow("buy 201 STAR") << Board::Star << TradeSide::Buy << 201 << 0 << 0 << ok;
    QTest::newRow("held 250 sell 150") << Board::Main << TradeSide::Sell << 150 << 250 << 250 << ok;
    QTest::newRow("held 250 sell 250") << Board::Main << TradeSide::Sell << 250 << 250 << 250 << ok;
    QTest::newRow("held 250 sell 50") << Board::Main << TradeSide::Sell << 50 << 250 << 250 << ok;
    QTest::newRow("held 250 sell 200") << Board::Main << TradeSide::Sell << 200 << 250 << 250 << ok;
    QTest::newRow("held 250 sell 120")
        << Board::Main << TradeSide::Sell << 120 << 250 << 250 << msg::trade::SellLot;
    QTest::newRow("held 250 sell 30")
        << Board::Main << TradeSide::Sell << 30 << 250 << 250 << msg::trade::SellLot;
    QTest::newRow("held 1000 sell 50")
        << Board::Main << TradeSide::Sell << 50 << 1000 << 1000 << msg::trade::SellLot;
    QTest::newRow("STAR held 350 sell 150")
        << Board::Star << TradeSide::Sell << 150 << 350 << 350 << msg::trade::StarSellMinimum;
    QTest::newRow("STAR held 350 sell 201")
        << Board::Star << TradeSide::Sell << 201 << 350 << 350 << ok;
    QTest::newRow("STAR held 150 sell all")
        << Board::Star << TradeSide::Sell << 150 << 150 << 150 << ok;
    QTest::newRow("STAR sellable 150 of 350 sell them")
        << Board::Star << TradeSide::Sell << 150 << 350 << 150 << ok;
}

void TestTradingRules::lots()
{
    QFETCH(Board, board);
    QFETCH(TradeSide, side);
    QFETCH(int, quantity);
    QFETCH(int, held);
    QFETCH(int, sellable);
    QFETCH(QString, refusal);
    QCOMPARE(lotRefusal(board, side, quantity, held, sellable), refusal);
}

void TestTradingRules::limits_data()
{
    QTest::addColumn<Board>("board");
    QTest::addColumn<double>("prevClose");
    QTest::addColumn<double>("up");
    QTest::addColumn<double>("down");
    QTest::newRow("ChiNext 300750 at 100.00") << Board::ChiNext << 100.0 << 120.0 << 80.0;
    QTest::newRow("STAR at 45.67") << Board::Star << 45.67 << 54.8 << 36.54;
    QTest::newRow("main at 10.00") << Board::Main << 10.0 << 11.0 << 9.0;
    QTest::newRow("main rounds halves up: 10.05") << Board::Main << 10.05 << 11.06 << 9.05;
    QTest::newRow("main at 3.33") << Board::Main << 3.33 << 3.66 << 3.0;
    QTest::newRow("fund to 0.001") << Board::Fund << 1.234 << 1.357 << 1.111;
}

void TestTradingRules::limits()
{
    QFETCH(Board, board);
    QFETCH(double, prevClose);
    QFETCH(double, up);
    QFETCH(double, down);
    const PriceLimits limits = priceLimits(board, prevClose);
    QCOMPARE(limits.up, up);
    QCOMPARE(limits.down, down);
}

void TestTradingRules::sealedLimit_data()
{
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("askVolume");
    QTest::addColumn<double>("bidVolume");
    QTest::addColumn<QString>("refusal");
    const QString ok;
    // previous close 10.00: limits 11.00 and 9.00
    QTest::newRow("buy at limit-up, no sellers")
        << TradeSide::Buy << 11.0 << 0.0 << 500.0 << msg::trade::LimitUpSealed;
    QTest::newRow("buy at limit-up, sellers left")
        << TradeSide::Buy << 11.0 << 300.0 << 500.0 << ok;
    QTest::newRow("buy below limit-up, no sellers")
        << TradeSide::Buy << 10.99 << 0.0 << 500.0 << ok;
    QTest::newRow("sell at limit-up, no sellers") << TradeSide::Sell << 11.0 << 0.0 << 500.0 << ok;
    QTest::newRow("sell at limit-down, no buyers")
        << TradeSide::Sell << 9.0 << 500.0 << 0.0 << msg::trade::LimitDownSealed;
    QTest::newRow("sell at limit-down, buyers left")
        << TradeSide::Sell << 9.0 << 500.0 << 100.0 << ok;
    QTest::newRow("buy at limit-down, no buyers") << TradeSide::Buy << 9.0 << 500.0 << 0.0 << ok;
}

void TestTradingRules::sealedLimit()
{
    QFETCH(TradeSide, side);
    QFETCH(double, price);
    QFETCH(double, askVolume);
    QFETCH(double, bidVolume);
    QFETCH(QString, refusal);
    QCOMPARE(limitRefusal(Board::Main, side, price, 10.0, askVolume, bidVolume), refusal);
}

void TestTradingRules::sessions_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<bool>("open");
    const QDate monday(2026, 12, 14);
    QTest::newRow("Monday 09:29:59") << QDateTime(monday, QTime(9, 29, 59)) << false;
    QTest::newRow("Monday 09:30") << QDateTime(monday, QTime(9, 30)) << true;
    QTest::newRow("Monday 11:29:59") << QDateTime(monday, QTime(11, 29, 59)) << true;
    QTest::newRow("Monday 11:30") << QDateTime(monday, QTime(11, 30)) << false;
    QTest::newRow("Monday 12:00 lunch") << QDateTime(monday, QTime(12, 0)) << false;
    QTest::newRow("Monday 13:00") << QDateTime(monday, QTime(13, 0)) << true;
    QTest::newRow("Monday 14:59:59") << QDateTime(monday, QTime(14, 59, 59)) << true;
    QTest::newRow("Monday 15:00") << QDateTime(monday, QTime(15, 0)) << false;
    QTest::newRow("Friday 10:00") << QDateTime(monday.addDays(4), QTime(10, 0)) << true;
    QTest::newRow("Saturday 10:00") << QDateTime(monday.addDays(5), QTime(10, 0)) << false;
    QTest::newRow("Sunday 14:00") << QDateTime(monday.addDays(6), QTime(14, 0)) << false;
}

void TestTradingRules::sessions()
{
    QFETCH(QDateTime, when);
    QFETCH(bool, open);
    QCOMPARE(inTradingSession(when), open);
}

void TestTradingRules::largestBuyable_data()
{
    QTest::addColumn<Board>("board");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("cash");
    QTest::addColumn<int>("quantity");
    // 1000 at 10.00 costs 10005.10
    QTest::newRow("exactly enough for 1000") << Board::Main << 10.0 << 10005.1 << 1000;
    QTest::newRow("a cent short of 1000") << Board::Main << 10.0 << 10005.09 << 900;
    QTest::newRow("cash without the costs") << Board::Main << 10.0 << 10000.0 << 900;
    QTest::newRow("not one lot") << Board::Main << 10.0 << 1000.0 << 0;
    QTest::newRow("one lot") << Board::Main << 10.0 << 1005.01 << 100;
    QTest::newRow("STAR: any whole number above 200") << Board::Star << 10.0 << 2505.03 << 250;
    QTest::newRow("STAR: less than 200") << Board::Star << 10.0 << 1990.0 << 0;
    QTest::newRow("fund: commission only") << Board::Fund << 8.0 << 8005.0 << 1000;
    QTest::newRow("an index buys nothing") << Board::Index << 10.0 << 100000.0 << 0;
    QTest::newRow("a price of 0 buys nothing") << Board::Main << 0.0 << 100000.0 << 0;
    // the quotient is past every integer type: the quantity stops at the largest int in lots
    QTest::newRow("cash past every quantity") << Board::Main << 0.01 << 1e300 << 2147483600;
    QTest::newRow("STAR: cash past every quantity") << Board::Star << 0.01 << 1e300 << 2147483647;
    // 1999480135 at 10.00 costs 19999999998.35, one share more 20000000008.35
    QTest::newRow("STAR: a fortune, one share at a time")
        << Board::Star << 10.0 << 2e10 << 1999480135;
    QTest::newRow("STAR: a fortune and a cent short")
        << Board::Star << 10.0 << 19999999998.34 << 1999480134;
    QTest::newRow("infinite cash buys nothing") << Board::Main << 10.0 << qInf() << 0;
    QTest::newRow("a price that is no number buys nothing")
        << Board::Main << qQNaN() << 1000.0 << 0;
}

void TestTradingRules::largestBuyable()
{
    QFETCH(Board, board);
    QFETCH(double, price);
    QFETCH(double, cash);
    QFETCH(int, quantity);
    TradeRuleSettings rules;
    rules.enabled = true;
    QCOMPARE(largestBuyableQuantity(rules, board, price, cash), quantity);
}

QTEST_GUILESS_MAIN(TestTradingRules)
#include "tst_trading_rules.moc"
