#include "OrderFixture.h"
#include "TestMetaTypes.h"
#include "TradingFixture.h"
#include "common/NumberFormat.h"
#include "storage/LedgerCheck.h"
#include "storage/LedgerSchema.h"
#include "trading/LimitOrder.h"
#include "trading/MarketOrder.h"
#include "trading/OrderCancel.h"
#include "trading/QuoteMatching.h"
#include "trading/TradeMessages.h"
#include "trading/WaitingOrders.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// 卖一 10.00 (300), 卖二 10.01 (500), 卖三 10.02 (1000); 买一 9.99 (300), 买二 9.98 (500).
StockQuote deepQuote()
{
    return bookQuote(10.0, 10.0, {{300, 9.99}, {500, 9.98}, {1000, 9.97}},
                     {{300, 10.00}, {500, 10.01}, {1000, 10.02}});
}

OrderOutcome placeMarket(OrderFixture &f, OrderKind kind, TradeSide side, int quantity,
                         const StockQuote &quote)
{
    const CurrentQuote current = f.lookedUp(1, side, quote);
    return placeMarketOrder(orderInput(1, QString::number(quantity), formatShort(quote.price())),
                            side, kind, current, f.rules.of(AccountCode(1)), f.clock, f.t.ledger(),
                            f.prompter);
}

OrderOutcome placeLimit(OrderFixture &f, TradeSide side, const QString &price, int quantity,
                        const StockQuote &quote)
{
    const CurrentQuote current = f.lookedUp(1, side, quote);
    return placeLimitOrder(orderInput(1, QString::number(quantity), formatShort(quote.price())),
                           side, price, current, f.rules, f.clock, f.t.ledger(), f.prompter);
}

// The journal's rows of account 1 as "shares@price=amount", in the order they were written.
QString journalText(OrderFixture &f)
{
    return f.t.scalar(QStringLiteral(
        "SELECT group_concat(sl||'@'||dj||'='||je,' ') FROM (SELECT * FROM tJXC WHERE Code=1 "
        "ORDER BY AutoID)"));
}

QString cashText(OrderFixture &f)
{
    return formatFixed2(
        f.t.scalar(QStringLiteral("SELECT YE FROM tAccount WHERE Code=1")).toDouble());
}

QString costsText(OrderFixture &f)
{
    return formatFixed2(f.t.scalar(QStringLiteral("SELECT IFNULL(SUM(Commission+StampDuty+"
                                                  "TransferFee),0) FROM tFee"))
                            .toDouble());
}

// What the ledger check finds, one problem a line; empty for a consistent ledger.
QString problemsText(OrderFixture &f)
{
    QStringList lines;
    for (const LedgerProblem &problem : checkLedgerFile(f.t.path()))
        lines << problem.text;
    return lines.join(QLatin1Char('\n'));
}

// Shares of sz000001 held since an earlier day, at 8 yuan.
void holdEarlier(OrderFixture &f, int quantity)
{
    f.t.addTrade(1, SampleCode, SampleName, 1, quantity, 8, 0, EarlierDay);
    f.t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',%1,8)")
                 .arg(quantity));
    f.t.exec(QStringLiteral("UPDATE tAccount SET YE=YE-%1 WHERE CODE=1").arg(quantity * 8));
}

} // namespace

class TestTradingPartialFills : public QObject
{
    Q_OBJECT

private slots:
    void marketOrderBooksEachLevel_data();
    void marketOrderBooksEachLevel();
    void marketOrderRefusedBooksNothing_data();
    void marketOrderRefusedBooksNothing();
    void marketOrderQuestionNamesTheType();
    void restOfAMarketOrderWaitsAndFillsLater();
    void limitOrderFillsItsMarketablePartAndRests();
    void restingOrderWaitsForItsQueue();
    void sealedLimitUpQueues();
    void ownBestJoinsItsSide();
    void feedMeasuresWhatTradedAtThePrice();
    void partFilledSellFreezesWhatIsLeft();
    void upgradeCarriesFilledOrdersOver();
};

void TestTradingPartialFills::marketOrderBooksEachLevel_data()
{
    QTest::addColumn<OrderKind>("kind");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("filled");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("costs");

    // 10,009.00 in three rows; commission 5 (the minimum, once for the order), transfer fee 0.10
    QTest::newRow("五档撤销: 卖一, 卖二 and part of 卖三")
        << OrderKind::FiveLevelsCancel << 1000
        << QStringLiteral("300@10=3000 500@10.01=5005 200@10.02=2004") << QStringLiteral("已成")
        << 1000 << QStringLiteral("89985.90") << QStringLiteral("5.10");
    // 1,800 shares for 18,025.00; the 200 the book lacks are cancelled
    QTest::newRow("即时成交剩余撤销: the rest cancelled")
        << OrderKind::ImmediateCancel << 2000
        << QStringLiteral("300@10=3000 500@10.01=5005 1000@10.02=10020") << QStringLiteral("部撤")
        << 1800 << QStringLiteral("81969.82") << QStringLiteral("5.18");
    QTest::newRow("全额成交或撤销: whole")
        << OrderKind::FillOrKill << 800 << QStringLiteral("300@10=3000 500@10.01=5005")
        << QStringLiteral("已成") << 800 << QStringLiteral("91989.92") << QStringLiteral("5.08");
}

// A market buy walks the asks: a journal row for each level at its price, the costs of one
// order spread over them, the cash down by exactly that, and the order listed with what filled.
void TestTradingPartialFills::marketOrderBooksEachLevel()
{
    QFETCH(OrderKind, kind);
    QFETCH(int, quantity);
    QFETCH(QString, journal);
    QFETCH(QString, state);
    QFETCH(int, filled);
    QFETCH(QString, cash);
    QFETCH(QString, costs);

    OrderFixture f;
    f.tradeByRules(1);
    QCOMPARE(placeMarket(f, kind, TradeSide::Buy, quantity, deepQuote()), OrderOutcome::Done);
    QCOMPARE(journalText(f), journal);
    QCOMPARE(cashText(f), cash);
    QCOMPARE(costsText(f), costs);
    const QVector<OrderRecord> rows = f.orders();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(orderStateText(rows.at(0).state, rows.at(0).order.filled), state);
    QCOMPARE(rows.at(0).order.filled, filled);
    QCOMPARE(rows.at(0).order.kind, kind);
    QCOMPARE(f.frozen(1).cash, 0.0);
    QCOMPARE(problemsText(f), QString());
}

void TestTradingPartialFills::marketOrderRefusedBooksNothing_data()
{
    QTest::addColumn<OrderKind>("kind");
    QTest::addColumn<TradeSide>("side");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<StockQuote>("quote");
    QTest::addColumn<QString>("message");

    const StockQuote noAsks = bookQuote(10.0, 10.5, {{300, 10.49}}, {});
    const StockQuote noBids = bookQuote(10.0, 9.5, {}, {{300, 9.51}});
    QTest::newRow("buy, nobody selling") << OrderKind::FiveLevelsCancel << TradeSide::Buy << 100
                                         << noAsks << msg::trade::NoAsksToBuy;
    QTest::newRow("sell, nobody buying")
        << OrderKind::OppositeBest << TradeSide::Sell << 100 << noBids << msg::trade::NoBidsToSell;
    QTest::newRow("全额成交或撤销 short of shares")
        << OrderKind::FillOrKill << TradeSide::Buy << 1900 << deepQuote()
        << msg::trade::fillOrKillShort(1800, TradeSide::Buy);
    QTest::newRow("a Shanghai type on a Shenzhen code")
        << OrderKind::FiveLevelsToLimit << TradeSide::Buy << 100 << deepQuote()
        << msg::trade::MarketKindNotOffered;
    QTest::newRow("more than the cash pays for")
        << OrderKind::FiveLevelsCancel << TradeSide::Buy << 9900
        << bookQuote(10.0, 10.0, {}, {{10000, 10.10}}) << msg::trade::CashShort;
}

void TestTradingPartialFills::marketOrderRefusedBooksNothing()
{
    QFETCH(OrderKind, kind);
    QFETCH(TradeSide, side);
    QFETCH(int, quantity);
    QFETCH(StockQuote, quote);
    QFETCH(QString, message);

    OrderFixture f;
    f.tradeByRules(1);
    holdEarlier(f, 1000);
    const QString before = cashText(f);
    QCOMPARE(placeMarket(f, kind, side, quantity, quote), OrderOutcome::Refused);
    QCOMPARE(f.prompter.informed, QStringList{message});
    QVERIFY(message.startsWith(QStringLiteral("对不起,")));
    QVERIFY(f.prompter.asked.isEmpty());
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tJXC")), QStringLiteral("1"));
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tOrder")), QStringLiteral("0"));
    QCOMPARE(cashText(f), before);
}

void TestTradingPartialFills::marketOrderQuestionNamesTheType()
{
    OrderFixture f;
    f.tradeByRules(1);
    f.prompter.answers = {false};
    QCOMPARE(placeMarket(f, OrderKind::OppositeBest, TradeSide::Buy, 1000, deepQuote()),
             OrderOutcome::Cancelled);
    QCOMPARE(f.prompter.asked.size(), 1);
    const QStringList lines = f.prompter.asked.at(0).split(QChar(13));
    QCOMPARE(lines.value(0), msg::trade::ConfirmBuy);
    QCOMPARE(lines.value(1), QStringLiteral("市价委托 对手方最优价格"));
    QCOMPARE(lines.value(2), QStringLiteral("sz000001 示例股份 1000 股"));
    QCOMPARE(
        lines.value(3),
        QStringLiteral("成交价格事先无法确定。按现在的卖盘,最好情况为成交 300 股,均价 10.000 "
                       "元,金额 3000.00 元,费用 5.03 元;其余 700 股以 10.00 元的限价等待成交"));
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tOrder")), QStringLiteral("0"));
}

// 对手方最优价格 fills 卖一 and waits with the rest at its price, holding back what the rest
// costs there; the market trading through that price later fills it, and the order's costs are
// those of one order.
void TestTradingPartialFills::restOfAMarketOrderWaitsAndFillsLater()
{
    OrderFixture f;
    f.tradeByRules(1);
    QCOMPARE(placeMarket(f, OrderKind::OppositeBest, TradeSide::Buy, 1000, deepQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.informed.last(),
             QStringLiteral("买入成功!成交 300 股,成交均价 10.000 元;其余 700 股等待成交"));
    QVector<OrderRecord> rows = f.orders();
    QCOMPARE(orderStateText(rows.at(0).state, rows.at(0).order.filled), QStringLiteral("部成"));
    QCOMPARE(rows.at(0).order.limit, 10.00);
    // 7,000 at 10.00 with a whole order's costs: 5 commission, 0.07 transfer fee
    QCOMPARE(formatFixed2(f.frozen(1).cash), QStringLiteral("7005.07"));
    QCOMPARE(problemsText(f), QString());

    const QuoteMatchResult result =
        matchQuote(SampleCode, bookQuote(10.0, 9.99, {{300, 9.98}}, {{500, 9.99}}), f.rules,
                   f.clock, f.t.ledger(), 800);
    QCOMPARE(result.events.size(), 1);
    QCOMPARE(result.events.at(0).outcome.quantity, 700);
    QVERIFY(result.events.at(0).outcome.complete);
    QCOMPARE(journalText(f), QStringLiteral("300@10=3000 700@10=7000"));
    QCOMPARE(costsText(f), QStringLiteral("5.10"));
    QCOMPARE(cashText(f), QStringLiteral("89994.90"));
    rows = f.orders();
    QCOMPARE(orderStateText(rows.at(0).state, rows.at(0).order.filled), QStringLiteral("已成"));
    QCOMPARE(f.frozen(1).cash, 0.0);
    QCOMPARE(problemsText(f), QString());
}

// A limit buy above 卖一 takes the asks within its limit at their prices and waits with the rest;
// cancelling it then leaves it 部撤 with the cash of the rest released.
void TestTradingPartialFills::limitOrderFillsItsMarketablePartAndRests()
{
    OrderFixture f;
    f.tradeByRules(1);
    QCOMPARE(placeLimit(f, TradeSide::Buy, QStringLiteral("10.01"), 1000, deepQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.informed.last(), msg::trade::limitOrderPartFilled(800, 1000, 10.00625, 2));
    QCOMPARE(journalText(f), QStringLiteral("300@10=3000 500@10.01=5005"));
    QVector<OrderRecord> rows = f.orders();
    QCOMPARE(orderStateText(rows.at(0).state, rows.at(0).order.filled), QStringLiteral("部成"));
    QCOMPARE(rows.at(0).order.filled, 800);
    QCOMPARE(rows.at(0).fillPrice, 10.0063); // 8,005.00 / 800, kept with four decimals
    QCOMPARE(rows.at(0).order.ahead, 0);     // nobody bids 10.01
    // 200 at 10.01 = 2,002.00; its costs as an order's own: 5 + 0.02
    QCOMPARE(formatFixed2(f.frozen(1).cash), QStringLiteral("2007.02"));
    QCOMPARE(problemsText(f), QString());

    QVERIFY(cancelOrder(rows.at(0), f.t.ledger(), f.prompter, f.clock));
    rows = f.orders();
    QCOMPARE(orderStateText(rows.at(0).state, rows.at(0).order.filled), QStringLiteral("部撤"));
    QCOMPARE(f.frozen(1).cash, 0.0);
    QCOMPARE(problemsText(f), QString());
}

// A buy at 买一 joins the 300 shares bid there: trades at its price use them up first, then fill
// it at its own price, in parts; a trade below its price fills the rest.
void TestTradingPartialFills::restingOrderWaitsForItsQueue()
{
    OrderFixture f;
    f.tradeByRules(1);
    QCOMPARE(placeLimit(f, TradeSide::Buy, QStringLiteral("9.99"), 500, deepQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.informed.last(), msg::trade::OrderWaiting);
    QCOMPARE(f.orders().at(0).order.ahead, 300);

    const Book bids{{300, 9.99}, {500, 9.98}};
    const Book asks{{300, 10.00}};
    QuoteMatchResult result = matchQuote(SampleCode, bookQuote(10, 9.99, bids, asks), f.rules,
                                         f.clock, f.t.ledger(), 200);
    QVERIFY(result.events.isEmpty());
    QCOMPARE(f.orders().at(0).order.ahead, 100);

    result = matchQuote(SampleCode, bookQuote(10, 9.99, bids, asks), f.rules, f.clock, f.t.ledger(),
                        400);
    QCOMPARE(result.events.size(), 1);
    QCOMPARE(result.events.at(0).outcome.quantity, 300);
    QCOMPARE(journalText(f), QStringLiteral("300@9.99=2997"));
    QCOMPARE(orderStateText(f.orders().at(0).state, f.orders().at(0).order.filled),
             QStringLiteral("部成"));

    result = matchQuote(SampleCode, bookQuote(10, 9.98, {{500, 9.97}}, {{300, 9.98}}), f.rules,
                        f.clock, f.t.ledger(), 100);
    QCOMPARE(result.events.size(), 1);
    QCOMPARE(journalText(f), QStringLiteral("300@9.99=2997 200@9.99=1998"));
    QCOMPARE(orderStateText(f.orders().at(0).state, f.orders().at(0).order.filled),
             QStringLiteral("已成"));
    QCOMPARE(costsText(f), QStringLiteral("5.05")); // one order's: 5 and 0.05 on 4,995.00
    QCOMPARE(problemsText(f), QString());
}

// 本方最优价格 takes nothing: it waits whole at 买一, behind the shares bid there, holding back
// what it costs at that price.
void TestTradingPartialFills::ownBestJoinsItsSide()
{
    OrderFixture f;
    f.tradeByRules(1);
    QCOMPARE(placeMarket(f, OrderKind::OwnBest, TradeSide::Buy, 1000, deepQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.asked.last().split(QChar(13)).last(),
             QStringLiteral("以本方最优价格 9.99 元委托,等待成交"));
    QCOMPARE(f.prompter.informed.last(), msg::trade::OrderWaiting);
    const OrderRecord row = f.orders().at(0);
    QCOMPARE(orderStateText(row.state, row.order.filled), QStringLiteral("已报"));
    QCOMPARE(row.order.limit, 9.99);
    QCOMPARE(row.order.ahead, 300);
    QCOMPARE(row.order.kind, OrderKind::OwnBest);
    QCOMPARE(formatFixed2(f.frozen(1).cash), QStringLiteral("9995.10")); // 9,990 + 5 + 0.10
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tJXC")), QStringLiteral("0"));
    QCOMPARE(problemsText(f), QString());
}

// At a sealed limit-up a buy at the limit is taken and queues behind the bids there.
void TestTradingPartialFills::sealedLimitUpQueues()
{
    OrderFixture f;
    f.tradeByRules(1);
    const StockQuote sealed = bookQuote(10.0, 11.0, {{80000, 11.00}, {500, 10.99}}, {});
    QCOMPARE(placeLimit(f, TradeSide::Buy, QStringLiteral("11.00"), 100, sealed),
             OrderOutcome::Done);
    QCOMPARE(f.prompter.informed.last(), msg::trade::OrderWaiting);
    QCOMPARE(f.orders().at(0).order.ahead, 80000);
    QCOMPARE(orderStateText(f.orders().at(0).state, 0), QStringLiteral("已报"));
}

// The program's waiting orders measure what traded between two quotes of a code by their day's
// volume: the first quote seen sets the mark, a later one of the same day eats the queue with the
// difference, a volume going back counts nothing.
void TestTradingPartialFills::feedMeasuresWhatTradedAtThePrice()
{
    OrderFixture f;
    f.tradeByRules(1);
    QCOMPARE(placeLimit(f, TradeSide::Buy, QStringLiteral("9.99"), 500, deepQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.orders().at(0).order.ahead, 300);
    WaitingOrders orders(f.t.ledger(), f.rules, f.clock);
    QVERIFY(orders.reload());
    const Book bids{{300, 9.99}, {500, 9.98}};
    const Book asks{{300, 10.00}};
    auto at = [&](double volume) {
        orders.onQuote(SampleCode, bookQuote(10, 9.99, bids, asks, f.clock.today(), volume));
    };
    at(2000000); // the mark
    QCOMPARE(orders.ordersOf(SampleCode).at(0).ahead, 300);
    at(2000200);
    QCOMPARE(orders.ordersOf(SampleCode).at(0).ahead, 100);
    QCOMPARE(f.orders().at(0).order.ahead, 100);
    at(1000000); // a volume that goes back: nothing counted, the mark moves
    QCOMPARE(orders.ordersOf(SampleCode).at(0).ahead, 100);
    at(1000400); // 100 for the queue, 300 for the order
    QCOMPARE(journalText(f), QStringLiteral("300@9.99=2997"));
    QCOMPARE(orders.ordersOf(SampleCode).at(0).filled, 300);
    QCOMPARE(problemsText(f), QString());
}

// A sell filled in part holds back only the shares it has left.
void TestTradingPartialFills::partFilledSellFreezesWhatIsLeft()
{
    OrderFixture f;
    f.tradeByRules(1);
    holdEarlier(f, 1000);
    QCOMPARE(placeLimit(f, TradeSide::Sell, QStringLiteral("9.98"), 1000, deepQuote()),
             OrderOutcome::Done);
    QCOMPARE(f.frozen(1).shares, 200);
    QCOMPARE(f.lookedUp(1, TradeSide::Sell, deepQuote()).sellableQuantity, 0);
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=1")),
             QStringLiteral("200"));
    QCOMPARE(problemsText(f), QString());
}

// A ledger of the layout before: an order filled whole is carried over as its one fill.
void TestTradingPartialFills::upgradeCarriesFilledOrdersOver()
{
    OrderFixture f;
    holdEarlier(f, 500);
    f.t.exec(QStringLiteral(
        "INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,Frozen,Placed,Day,State,FillPrice,"
        "JXCID) VALUES (1,'sz000001','示例股份',1,8.01,500,0,'2001-02-05 10:00:00','2001-02-05',1,"
        "8,(SELECT MAX(AutoID) FROM tJXC))"));
    f.t.exec(QStringLiteral("DELETE FROM tOrderFill"));
    f.t.exec(QStringLiteral("UPDATE tOrder SET Filled=0,FillAmount=0"));
    f.t.exec(QStringLiteral("DROP TRIGGER tJXC_deletes_its_order_fill"));
    f.t.exec(QStringLiteral("DROP INDEX ix_tOrderFill_order"));
    f.t.exec(QStringLiteral("DROP TABLE tOrderFill"));
    f.t.exec(QStringLiteral("PRAGMA user_version=7"));
    const QString path = f.t.path();
    Ledger reopened;
    QVERIFY2(reopened.open(path), qPrintable(reopened.openError()));
    LedgerRows rows;
    QString error;
    QVERIFY(
        reopened.select(QStringLiteral("SELECT o.Filled, o.FillAmount, f.Quantity, f.Price "
                                       "FROM tOrder o JOIN tOrderFill f ON f.OrderID=o.OrderID"),
                        rows, &error));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.integer(0, 0), qint64(500));
    QCOMPARE(rows.number(0, 1), 4000.0);
    QCOMPARE(rows.integer(0, 2), qint64(500));
    QVERIFY(reopened.select(QStringLiteral("PRAGMA user_version"), rows, &error));
    QCOMPARE(rows.integer(0, 0), qint64(ledgerLayoutVersion()));
    reopened.close();
    QCOMPARE(problemsText(f), QString());
}

QTEST_GUILESS_MAIN(TestTradingPartialFills)
#include "tst_trading_partial_fills.moc"
