// Orders of an account that trades by the A-share rules, through the real order code
// on a real ledger: the costs to the cent, the refusals, the sessions through
// the clock, and an account with the rules off that books exactly as before.
#include "LedgerQuote.h"
#include "TestMetaTypes.h"
#include "TradingFixture.h"
#include "common/NumberFormat.h"
#include "reports/AccountSummary.h"
#include "reports/TradeHistory.h"
#include "trading/BuyOrder.h"
#include "trading/RulesPanel.h"
#include "trading/SellOrder.h"
#include "trading/TradeMessages.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

TradeRuleSettings defaultRules(bool sessionsOnly = false)
{
    TradeRuleSettings rules;
    rules.enabled = true;
    rules.sessionsOnly = sessionsOnly;
    return rules;
}

// A weekday morning in session.
FixedClock sessionClock()
{
    FixedClock clock(QDate::currentDate());
    clock.time = QTime(10, 0);
    return clock;
}

// (quantity, price) of each order
using Orders = QList<QPair<int, double>>;

CurrentQuote lookedUp(TestLedger &t, int account, const QString &code, const QString &name,
                      double price)
{
    CurrentQuote current;
    QString error;
    if (!quoteFromLedger(t.ledger(), AccountCode(account), code, name, price, QDate::currentDate(),
                         current, &error))
        qFatal("lookup failed: %s", qPrintable(error));
    t.takeStatements();
    current.prevClose = price;
    current.bestAskVolume = 1000;
    current.bestBidVolume = 1000;
    return current;
}

} // namespace

class TestTradingRulesOrders : public QObject
{
    Q_OBJECT

private slots:
    void buyThenSellNextDay();
    void buyCosts_data();
    void buyCosts();
    void refusals_data();
    void refusals();
    void oddLotSells_data();
    void oddLotSells();
    void sessions_data();
    void sessions();
    void cashCountsTheCosts();
    void rulesOffBooksPlainly();
    void profitToTheCent_data();
    void profitToTheCent();
    void noticeBesideTheButton_data();
    void noticeBesideTheButton();
    void estimatedCosts_data();
    void estimatedCosts();
    void failedFeeRowLeavesNothing();
};

// Buy 1000 sh600000 at 10.00, sell them the next day at 11.00: the costs, the cash, the
// cost price and the profit net of costs, to the cent.
void TestTradingRulesOrders::buyThenSellNextDay()
{
    TestLedger t;
    WatchingPrompter prompter(t.ledger());
    const FixedClock clock = sessionClock();

    QCOMPARE(placeBuyOrder(orderInput(2, "1000", "10"),
                           lookedUp(t, 2, "sh600000", "浦发银行", 10.0), defaultRules(), clock,
                           t.ledger(), prompter),
             OrderOutcome::Done);
    QCOMPARE(
        t.takeStatements(),
        QStringList({
            "INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,flag) VALUES "
            "(2,'sh600000','浦发银行',1000,10,10000,1)",
            "INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
            "(last_insert_rowid(),5,0,0.1)",
            "SELECT SL,IIF(SL IS NULL,0,SL)*IIF(CBJ IS NULL,0,CBJ) AS CBJE FROM tStore WHERE "
            "CODE=2 AND GP='sh600000'",
            "SELECT Amount FROM tPositionCost WHERE Code=2 AND GP='sh600000'",
            "INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (2,'sh600000',1000,10.0051)",
            "INSERT OR REPLACE INTO tPositionCost (Code,GP,Amount) VALUES (2,'sh600000',10005.1)",
            "UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)-10005.1 WHERE CODE=2",
        }));
    QCOMPARE(t.scalar("SELECT YE FROM tAccount WHERE Code=2"), QString("89994.9"));
    QCOMPARE(t.scalar("SELECT CBJ FROM tStore WHERE CODE=2"), QString("10.0051"));
    QCOMPARE(t.scalar("SELECT Commission||'|'||StampDuty||'|'||TransferFee FROM tFee WHERE "
                      "JXCID=(SELECT MAX(AutoID) FROM tJXC)"),
             QString("5|0|0.1"));
    QVERIFY(!prompter.boxShownInTransaction());

    // the next day: the buy moved back, so the shares are sellable
    t.exec("UPDATE tJXC SET dtDate='" + EarlierDay + "'");
    CurrentQuote sell = lookedUp(t, 2, "sh600000", "浦发银行", 11.0);
    QCOMPARE(sell.sellableQuantity, 1000);
    QCOMPARE(placeSellOrder(orderInput(2, "1000", "11"), sell, defaultRules(), clock, t.ledger(),
                            prompter),
             OrderOutcome::Done);
    QCOMPARE(t.takeStatements(),
             QStringList({
                 // the dividends the shares received, for the tax on them
                 "SELECT Kind,RecordDate,Due,Per10,Quantity FROM tDividend WHERE Code=2 AND "
                 "GP='sh600000'",
                 "INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,cbj,flag) VALUES "
                 "(2,'sh600000','浦发银行',1000,11,11000,10.0051,2)",
                 "SELECT tStore.SL,tStore.CBJ,tPositionCost.Amount FROM tStore LEFT JOIN "
                 "tPositionCost ON "
                 "tPositionCost.Code=tStore.CODE AND tPositionCost.GP=tStore.GP WHERE "
                 "tStore.CODE=2 AND tStore.GP='sh600000'",
                 "INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) VALUES "
                 "(last_insert_rowid(),5,5.5,0.11)",
                 "INSERT INTO tSaleCost (JXCID,Amount) VALUES (last_insert_rowid(),10005.1)",
                 "INSERT OR REPLACE INTO tPositionCost (Code,GP,Amount) VALUES (2,'sh600000',0)",
                 "UPDATE tStore SET SL=IIF(SL IS NULL,0,SL)-1000 WHERE CODE=2 AND GP='sh600000'",
                 "UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)+10989.39 WHERE CODE=2",
             }));
    QCOMPARE(t.scalar("SELECT YE FROM tAccount WHERE Code=2"), QString("100984.29"));
    // each question names the order's costs before anything is written
    QCOMPARE(
        prompter.asked,
        QStringList(
            {"请确认是否买入\rsh600000 浦发银行 1000 股 × 10.00 = 10000.00 元,费用 5.10 元",
             "请确认是否卖出\rsh600000 浦发银行 1000 股 × 11.00 = 11000.00 元,费用 10.61 元"}));

    // the sale's profit net of costs equals the cash gained, in the history ...
    const HistoryResult history =
        queryHistory(AccountCode(2), HistoryFilter{}, t.ledger(), prompter, true);
    QCOMPARE(history.rows.size(), 2);
    QCOMPARE(history.rows.at(0).fee, std::optional<double>(5.1));
    QVERIFY(!history.rows.at(0).sy);
    QCOMPARE(history.rows.at(1).fee, std::optional<double>(10.61));
    QCOMPARE(formatFixed2(*history.rows.at(1).sy), QString("984.29"));
    QCOMPARE(formatFixed2(10989.39 - 10005.10), QString("984.29"));
    // ... and in the summary, with nothing held
    const AccountSummaryTexts summary = computeSummary(AccountCode(2), 0, t.ledger(), prompter);
    QCOMPARE(summary.profit, QString("984.29"));
    QCOMPARE(summary.cash, QString("100984.29"));

    // the other accounts saw nothing of it
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tJXC WHERE Code<>2"), QString("0"));
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tFee"), QString("2"));
}

void TestTradingRulesOrders::buyCosts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("fee");  // commission|stamp duty|transfer fee
    QTest::addColumn<QString>("cash"); // after the buy, from 1000000
    QTest::addColumn<QString>("costPrice");
    QTest::newRow("10000 at 25.00") << "sh600000"
                                    << "10000" << 25.0 << "62.5|0|2.5"
                                    << "749935"
                                    << "25.0065";
    QTest::newRow("fund 1000 sh510500 at 8.000") << "sh510500"
                                                 << "1000" << 8.0 << "5|0|0"
                                                 << "991995"
                                                 << "8.005";
    QTest::newRow("STAR 201 sh688047 at 50.00") << "sh688047"
                                                << "201" << 50.0 << "5|0|0.1"
                                                << "989944.9"
                                                << "50.0254";
    QTest::newRow("ChiNext 100 sz300750 at 100.00") << "sz300750"
                                                    << "100" << 100.0 << "5|0|0.1"
                                                    << "989994.9"
                                                    << "100.051";
}

// A commission above the minimum, a fund, and the other boards, from a capital of 1000000.
void TestTradingRulesOrders::buyCosts()
{
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(double, price);
    QFETCH(QString, fee);
    QFETCH(QString, cash);
    QFETCH(QString, costPrice);
    TestLedger t;
    t.exec("UPDATE tAccount SET YE=1000000,Init=1000000 WHERE Code=1");
    RecordingPrompter prompter;
    const CurrentQuote current = lookedUp(t, 1, code, "名称", price);
    QCOMPARE(placeBuyOrder(orderInput(1, quantity, formatShort(price)), current, defaultRules(),
                           sessionClock(), t.ledger(), prompter),
             OrderOutcome::Done);
    QCOMPARE(t.scalar("SELECT Commission||'|'||StampDuty||'|'||TransferFee FROM tFee"), fee);
    QCOMPARE(t.scalar("SELECT YE FROM tAccount WHERE Code=1"), cash);
    QCOMPARE(t.scalar("SELECT CBJ FROM tStore WHERE CODE=1"), costPrice);
    // the invariant: cash = capital − Σ(buy amount + costs) + Σ(sell amount − costs)
    QCOMPARE(
        t.scalar("SELECT Init-(SELECT SUM(je) FROM tJXC WHERE flag=1)-(SELECT "
                 "SUM(Commission+StampDuty+TransferFee) FROM tFee)-YE FROM tAccount WHERE Code=1")
            .toDouble(),
        0.0);
}

void TestTradingRulesOrders::refusals_data()
{
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("prevClose");
    QTest::addColumn<double>("askVolume");
    QTest::addColumn<double>("bidVolume");
    QTest::addColumn<QString>("message");
    QTest::newRow("150 sh600000") << true << "sh600000"
                                  << "150" << 10.0 << 10.0 << 100.0 << 100.0 << msg::trade::BuyLot;
    QTest::newRow("150 sh688047") << true << "sh688047"
                                  << "150" << 50.0 << 50.0 << 100.0 << 100.0
                                  << msg::trade::StarBuyMinimum;
    QTest::newRow("an index: 深证成指")
        << true << "sz399001"
        << "1" << 9931.34 << 9900.0 << 0.0 << 0.0 << msg::trade::IndexNotTraded;
    QTest::newRow("an index in lots")
        << true << "sh000001"
        << "10" << 3000.0 << 3000.0 << 0.0 << 0.0 << msg::trade::IndexNotTraded;
    QTest::newRow("a bond") << true << "sz127050"
                            << "100" << 110.0 << 110.0 << 10.0 << 10.0 << msg::trade::KindNotTraded;
    QTest::newRow("sealed limit-up")
        << true << "sh600000"
        << "100" << 11.0 << 10.0 << 0.0 << 500.0 << msg::trade::LimitUpSealed;
    QTest::newRow("sealed ChiNext limit-up")
        << true << "sz300750"
        << "100" << 120.0 << 100.0 << 0.0 << 500.0 << msg::trade::LimitUpSealed;
    QTest::newRow("sealed limit-down")
        << false << "sh600000"
        << "100" << 9.0 << 10.0 << 500.0 << 0.0 << msg::trade::LimitDownSealed;
    // what can be traded is decided before the quantity, the lots and the cash
    QTest::newRow("an index beyond the cash")
        << true << "sh000300"
        << "100" << 4000.0 << 4000.0 << 100.0 << 100.0 << msg::trade::IndexNotTraded;
    QTest::newRow("an index, a quantity not whole")
        << true << "sz399001"
        << "1.5" << 9931.34 << 9900.0 << 100.0 << 100.0 << msg::trade::IndexNotTraded;
    QTest::newRow("an index sold beyond the sellable")
        << false << "sh000001"
        << "5000" << 3000.0 << 3000.0 << 100.0 << 100.0 << msg::trade::IndexNotTraded;
    QTest::newRow("a bond beyond the cash")
        << true << "sz127050"
        << "100000" << 110.0 << 110.0 << 10.0 << 10.0 << msg::trade::KindNotTraded;
    // the plain checks come first
    QTest::newRow("lots after the field checks")
        << true << "sh600000"
        << "150.5" << 10.0 << 10.0 << 100.0 << 100.0 << msg::trade::QuantityNotWhole;
    QTest::newRow("lots after the sellable test")
        << false << "sh600000"
        << "1050" << 10.0 << 10.0 << 100.0 << 100.0 << msg::trade::sellableExceeded(1000);
}

void TestTradingRulesOrders::refusals()
{
    QFETCH(bool, buy);
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(double, price);
    QFETCH(double, prevClose);
    QFETCH(double, askVolume);
    QFETCH(double, bidVolume);
    QFETCH(QString, message);
    TestLedger t;
    t.addTrade(3, code, "名称", 1, 1000, 10, 0, EarlierDay);
    t.exec("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (3,'" + code + "',1000,10)");
    const QStringList before = committedRows(t.path());
    CurrentQuote current = lookedUp(t, 3, code, "名称", price);
    current.prevClose = prevClose;
    current.bestAskVolume = askVolume;
    current.bestBidVolume = bidVolume;
    RecordingPrompter prompter;
    const OrderInput input = orderInput(3, quantity, formatShort(price));
    const OrderOutcome outcome =
        buy ? placeBuyOrder(input, current, defaultRules(), sessionClock(), t.ledger(), prompter)
            : placeSellOrder(input, current, defaultRules(), sessionClock(), t.ledger(), prompter);
    QCOMPARE(outcome, OrderOutcome::Refused);
    QCOMPARE(prompter.all, QStringList{message});
    QCOMPARE(t.takeStatements(), QStringList());
    QCOMPARE(committedRows(t.path()), before);
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tFee"), QString("0"));
}

void TestTradingRulesOrders::oddLotSells_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("held");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("250 held, sell 150") << "sh600000" << 250 << "150" << true;
    QTest::newRow("250 held, sell 250") << "sh600000" << 250 << "250" << true;
    QTest::newRow("250 held, sell 120") << "sh600000" << 250 << "120" << false;
    QTest::newRow("250 held, sell 100") << "sh600000" << 250 << "100" << true;
    QTest::newRow("STAR 350 held, sell 150") << "sh688047" << 350 << "150" << false;
    QTest::newRow("STAR 350 held, sell 350") << "sh688047" << 350 << "350" << true;
    QTest::newRow("STAR 350 held, sell 203") << "sh688047" << 350 << "203" << true;
}

// Odd lots and the STAR Market minimum when selling.
void TestTradingRulesOrders::oddLotSells()
{
    QFETCH(QString, code);
    QFETCH(int, held);
    QFETCH(QString, quantity);
    QFETCH(bool, allowed);
    TestLedger t;
    t.addTrade(1, code, "名称", 1, held, 10, 0, EarlierDay);
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'%1',%2,10)")
               .arg(code)
               .arg(held));
    RecordingPrompter prompter;
    const OrderOutcome outcome =
        placeSellOrder(orderInput(1, quantity, "10"), lookedUp(t, 1, code, "名称", 10.0),
                       defaultRules(), sessionClock(), t.ledger(), prompter);
    QCOMPARE(outcome, allowed ? OrderOutcome::Done : OrderOutcome::Refused);
    if (!allowed) {
        QCOMPARE(prompter.informed.size(), 1);
        QVERIFY(prompter.informed.first().startsWith("对不起,"));
        QCOMPARE(t.scalar("SELECT COUNT(*) FROM tJXC"), QString("1"));
    } else {
        QCOMPARE(t.scalar("SELECT SL FROM tStore WHERE CODE=1"),
                 QString::number(held - quantity.toInt()));
    }
}

void TestTradingRulesOrders::sessions_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("sessionsOnly");
    QTest::addColumn<bool>("done");
    const QDate wednesday(2026, 12, 16);
    QTest::newRow("Wednesday 10:00") << QDateTime(wednesday, QTime(10, 0)) << true << true;
    QTest::newRow("Wednesday 14:30") << QDateTime(wednesday, QTime(14, 30)) << true << true;
    QTest::newRow("Wednesday 12:15") << QDateTime(wednesday, QTime(12, 15)) << true << false;
    QTest::newRow("Wednesday 20:00") << QDateTime(wednesday, QTime(20, 0)) << true << false;
    QTest::newRow("Saturday 10:00")
        << QDateTime(wednesday.addDays(3), QTime(10, 0)) << true << false;
    QTest::newRow("Saturday, sessions not chosen")
        << QDateTime(wednesday.addDays(3), QTime(10, 0)) << false << true;
}

void TestTradingRulesOrders::sessions()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, sessionsOnly);
    QFETCH(bool, done);
    TestLedger t;
    FixedClock clock(now.date());
    clock.time = now.time();
    RecordingPrompter prompter;
    const OrderOutcome outcome =
        placeBuyOrder(orderInput(1, "100", "10"), lookedUp(t, 1, "sh600000", "浦发银行", 10.0),
                      defaultRules(sessionsOnly), clock, t.ledger(), prompter);
    QCOMPARE(outcome, done ? OrderOutcome::Done : OrderOutcome::Refused);
    QCOMPARE(prompter.informed.first(), done ? msg::trade::BuyDone : msg::trade::OutOfSession);
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tJXC"), done ? QString("1") : QString("0"));
}

// The cash must cover the amount and its costs; equal passes.
void TestTradingRulesOrders::cashCountsTheCosts()
{
    TestLedger t;
    RecordingPrompter prompter;
    CurrentQuote current = lookedUp(t, 1, "sh600000", "浦发银行", 10.0);
    current.cash = 10005.09;
    QCOMPARE(placeBuyOrder(orderInput(1, "1000", "10"), current, defaultRules(), sessionClock(),
                           t.ledger(), prompter),
             OrderOutcome::Refused);
    QCOMPARE(prompter.informed, QStringList{msg::trade::CashShort});
    current.cash = 10005.10;
    QCOMPARE(placeBuyOrder(orderInput(1, "1000", "10"), current, defaultRules(), sessionClock(),
                           t.ledger(), prompter),
             OrderOutcome::Done);
}

// An account with the rules off books what the plain order books, whatever else its
// settings say: an index, odd shares, at night.
void TestTradingRulesOrders::rulesOffBooksPlainly()
{
    TestLedger t;
    RecordingPrompter prompter;
    TradeRuleSettings off;
    off.sessionsOnly = true;
    off.commissionRate = 1;
    FixedClock night(QDate(2026, 12, 19));
    night.time = QTime(23, 0);
    CurrentQuote index = lookedUp(t, 1, "sz399001", "深证成指", 9931.34);
    index.bestAskVolume = 0;
    QCOMPARE(placeBuyOrder(orderInput(1, "1", "9931.34"), index, off, night, t.ledger(), prompter),
             OrderOutcome::Done);
    QCOMPARE(t.takeStatements(),
             QStringList({
                 "INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,flag) VALUES "
                 "(1,'sz399001','深证成指',1,9931.34,9931.34,1)",
                 "SELECT SL,IIF(SL IS NULL,0,SL)*IIF(CBJ IS NULL,0,CBJ) AS CBJE FROM tStore WHERE "
                 "CODE=1 AND GP='sz399001'",
                 "INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz399001',1,9931.34)",
                 "UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)-9931.34 WHERE CODE=1",
             }));
    t.exec("UPDATE tJXC SET dtDate='" + EarlierDay + "'");
    QCOMPARE(placeSellOrder(orderInput(1, "1", "9931.34"),
                            lookedUp(t, 1, "sz399001", "深证成指", 9931.34), off, night, t.ledger(),
                            prompter),
             OrderOutcome::Done);
    QCOMPARE(t.takeStatements(),
             QStringList({
                 "INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,cbj,flag) VALUES "
                 "(1,'sz399001','深证成指',1,9931.34,9931.34,9931.34,2)",
                 "UPDATE tStore SET SL=IIF(SL IS NULL,0,SL)-1 WHERE CODE=1 AND GP='sz399001'",
                 "UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)+9931.34 WHERE CODE=1",
             }));
    QCOMPARE(t.scalar("SELECT COUNT(*) FROM tFee"), QString("0"));
}

void TestTradingRulesOrders::profitToTheCent_data()
{
    // buys (quantity, price) on an earlier day, then sales (quantity, price); the last
    // sale empties the position
    QTest::addColumn<Orders>("buys");
    QTest::addColumn<Orders>("sales");
    // 66967.41 spent and 49052.69 received: a cost price of four decimals made it -17914.71
    QTest::newRow("500 at 133.90, sold at 98.18") << Orders{{500, 133.90}} << Orders{{500, 98.18}};
    QTest::newRow("1000 at 66.95, sold at 49.09") << Orders{{1000, 66.95}} << Orders{{1000, 49.09}};
    QTest::newRow("300 at 10.01, sold at 9.64") << Orders{{300, 10.01}} << Orders{{300, 9.64}};
    QTest::newRow("two buys, a part sold, then the rest")
        << Orders{{300, 10.01}, {700, 10.37}} << Orders{{300, 10.54}, {700, 9.71}};
    QTest::newRow("three parts sold")
        << Orders{{900, 13.33}} << Orders{{100, 13.01}, {300, 12.97}, {500, 14.11}};
}

// However the cost price rounds, the profits of a position's sales add up to what the cash
// got back less what the buys cost, to the cent.
void TestTradingRulesOrders::profitToTheCent()
{
    QFETCH(Orders, buys);
    QFETCH(Orders, sales);
    TestLedger t;
    t.exec("UPDATE tAccount SET YE=1000000,Init=1000000 WHERE Code=2");
    RecordingPrompter prompter;
    const FixedClock clock = sessionClock();
    const QString code = QStringLiteral("sh600000");
    for (const auto &[quantity, price] : buys)
        QCOMPARE(placeBuyOrder(orderInput(2, QString::number(quantity), formatShort(price)),
                               lookedUp(t, 2, code, "浦发银行", price), defaultRules(), clock,
                               t.ledger(), prompter),
                 OrderOutcome::Done);
    t.exec("UPDATE tJXC SET dtDate='" + EarlierDay + "'");
    const double afterBuys = t.scalar("SELECT YE FROM tAccount WHERE Code=2").toDouble();
    for (const auto &[quantity, price] : sales)
        QCOMPARE(placeSellOrder(orderInput(2, QString::number(quantity), formatShort(price)),
                                lookedUp(t, 2, code, "浦发银行", price), defaultRules(), clock,
                                t.ledger(), prompter),
                 OrderOutcome::Done);
    QCOMPARE(t.scalar("SELECT SL FROM tStore WHERE CODE=2"), QString("0"));

    const double cashGain =
        roundTo2(t.scalar("SELECT YE FROM tAccount WHERE Code=2").toDouble() - 1000000);
    const double received =
        roundTo2(t.scalar("SELECT YE FROM tAccount WHERE Code=2").toDouble() - afterBuys);
    const HistoryResult history =
        queryHistory(AccountCode(2), HistoryFilter{}, t.ledger(), prompter, true);
    double profits = 0;
    for (const HistoryRow &row : history.rows)
        profits += row.sy.value_or(0);
    QCOMPARE(formatFixed2(profits), formatFixed2(cashGain));
    if (buys.size() == 1 && sales.size() == 1) // one round trip: received − spent
        QCOMPARE(formatFixed2(history.rows.last().sy.value_or(0)),
                 formatFixed2(received - (1000000 - afterBuys)));
    QCOMPARE(t.scalar("SELECT Amount FROM tPositionCost WHERE Code=2"), QString("0"));
}

void TestTradingRulesOrders::noticeBesideTheButton_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("notice");
    QTest::newRow("an index") << true << "sh000300"
                              << "指数不能交易";
    QTest::newRow("a bond") << true << "sz127050"
                            << "该品种不支持交易";
    QTest::newRow("a stock") << true << "sh600000"
                             << "";
    QTest::newRow("a fund") << true << "sh510500"
                            << "";
    QTest::newRow("an index, rules off") << false << "sh000300"
                                         << "";
}

// At lookup, the panel of an account trading by the rules says why the security cannot be
// traded, so that nobody types a quantity in vain.
void TestTradingRulesOrders::noticeBesideTheButton()
{
    QFETCH(bool, enabled);
    QFETCH(QString, code);
    QFETCH(QString, notice);
    TradeRuleSettings rules = defaultRules();
    rules.enabled = enabled;
    CurrentQuote current;
    current.code = code;
    current.price = 3000;
    current.cash = 100000;
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Filled;
    outcome.view.priceText = QStringLiteral("3000");
    outcome.view.buyableText = QStringLiteral("33");
    outcome.view.quoteFields = QStringList(20, QString());
    applyTradeRules(outcome, TradeSide::Buy, current, rules);
    QCOMPARE(outcome.view.notice, notice);
}

void TestTradingRulesOrders::estimatedCosts_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("buy");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("text");
    QTest::newRow("buy 1000 at 10") << true << true << "sh600000" << 10.0 << "1000"
                                    << "预计费用: 5.10 元";
    QTest::newRow("sell 1000 at 11") << true << false << "sh600000" << 11.0 << "1000"
                                     << "预计费用: 10.61 元";
    QTest::newRow("buy 10000 at 25") << true << true << "sh600000" << 25.0 << "10000"
                                     << "预计费用: 65.00 元";
    QTest::newRow("fund") << true << true << "sh510500" << 8.0 << "1000"
                          << "预计费用: 5.00 元";
    QTest::newRow("no quantity") << true << true << "sh600000" << 10.0 << ""
                                 << "";
    QTest::newRow("not a quantity") << true << true << "sh600000" << 10.0 << "1.5"
                                    << "";
    QTest::newRow("no price yet") << true << true << "sh600000" << 0.0 << "100"
                                  << "";
    QTest::newRow("an index") << true << true << "sz399001" << 9931.34 << "1"
                              << "";
    QTest::newRow("rules off") << false << true << "sh600000" << 10.0 << "1000"
                               << "";
}

void TestTradingRulesOrders::estimatedCosts()
{
    QFETCH(bool, enabled);
    QFETCH(bool, buy);
    QFETCH(QString, code);
    QFETCH(double, price);
    QFETCH(QString, quantity);
    QFETCH(QString, text);
    TradeRuleSettings rules = defaultRules();
    rules.enabled = enabled;
    CurrentQuote current;
    current.code = code;
    current.price = price;
    QCOMPARE(estimatedCostsText(rules, buy ? TradeSide::Buy : TradeSide::Sell, current, quantity),
             text);
}

// The fee row fails: the journal row, the position and the cash stay as they were.
void TestTradingRulesOrders::failedFeeRowLeavesNothing()
{
    TestLedger t;
    t.exec("CREATE TRIGGER t BEFORE INSERT ON tFee BEGIN SELECT RAISE(ABORT,'boom'); END");
    const QStringList before = committedRows(t.path());
    WatchingPrompter prompter(t.ledger());
    QCOMPARE(placeBuyOrder(orderInput(1, "1000", "10"),
                           lookedUp(t, 1, "sh600000", "浦发银行", 10.0), defaultRules(),
                           sessionClock(), t.ledger(), prompter),
             OrderOutcome::Failed);
    QCOMPARE(prompter.informed.last(),
             msg::trade::BuyFailed + QChar(13) + "账本拒绝了这项修改" + QChar(13) + "boom");
    QVERIFY(!prompter.boxShownInTransaction());
    QCOMPARE(committedRows(t.path()), before);
}

QTEST_GUILESS_MAIN(TestTradingRulesOrders)
#include "tst_trading_rules_orders.moc"
