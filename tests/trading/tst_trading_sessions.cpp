#include "OrderFixture.h"
#include "TestMetaTypes.h"
#include "TradingFixture.h"
#include "common/NumberFormat.h"
#include "trading/LimitOrder.h"
#include "trading/MarketOrder.h"
#include "trading/OrderCancel.h"
#include "trading/QuoteMatching.h"
#include "trading/TradeMessages.h"
#include "trading/TradingSessions.h"
#include "trading/WaitingOrders.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

QDateTime at(int y, int m, int d, int hh, int mm, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Friday 18 December 2026 and the Monday after.
const QDate Friday(2026, 12, 18);
const QDate Monday(2026, 12, 21);

// An account trading by the rules with 仅在交易时段成交, its clock at `when`.
void sessionsAccount(OrderFixture &f, const QDateTime &when)
{
    f.tradeByRules(1);
    f.rules.settings[0].sessionsOnly = true;
    f.clock.date = when.date();
    f.clock.time = when.time();
}

void setClock(OrderFixture &f, const QDateTime &when)
{
    f.clock.date = when.date();
    f.clock.time = when.time();
}

// 卖一 10.00 (300), 卖二 10.01 (500); 买一 9.99 (300); of `day`.
StockQuote quoteOf(const QDate &day, double latest = 10.0)
{
    return bookQuote(10.0, latest, {{300, 9.99}, {500, 9.98}}, {{300, 10.00}, {500, 10.01}}, day);
}

OrderOutcome placeLimit(OrderFixture &f, const QString &price, int quantity,
                        const StockQuote &quote)
{
    const CurrentQuote current = f.lookedUp(1, TradeSide::Buy, quote);
    return placeLimitOrder(orderInput(1, QString::number(quantity), formatShort(quote.price())),
                           TradeSide::Buy, price, current, f.rules, f.clock, f.t.ledger(),
                           f.prompter);
}

} // namespace

class TestTradingSessions : public QObject
{
    Q_OBJECT

private slots:
    void phases_data();
    void phases();
    void orderDay_data();
    void orderDay();
    void nightOrderWaitsForTheOpenAndFills();
    void orderLapsesAtItsDaysClose();
    void marketOrdersOnlyInContinuousTrading_data();
    void marketOrdersOnlyInContinuousTrading();
    void cancelsKeepTheExchangesHours_data();
    void cancelsKeepTheExchangesHours();
};

void TestTradingSessions::phases_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<SessionPhase>("phase");
    using P = SessionPhase;
    QTest::newRow("Monday 09:14:59") << at(2026, 12, 21, 9, 14, 59) << P::Closed;
    QTest::newRow("09:15") << at(2026, 12, 21, 9, 15) << P::OpeningCall;
    QTest::newRow("09:20") << at(2026, 12, 21, 9, 20) << P::OpeningCallLocked;
    QTest::newRow("09:25") << at(2026, 12, 21, 9, 25) << P::BeforeOpen;
    QTest::newRow("09:30") << at(2026, 12, 21, 9, 30) << P::Continuous;
    QTest::newRow("11:30") << at(2026, 12, 21, 11, 30) << P::LunchBreak;
    QTest::newRow("13:00") << at(2026, 12, 21, 13, 0) << P::Continuous;
    QTest::newRow("14:57") << at(2026, 12, 21, 14, 57) << P::ClosingCall;
    QTest::newRow("15:00") << at(2026, 12, 21, 15, 0) << P::AfterClose;
    QTest::newRow("Saturday 10:00") << at(2026, 12, 19, 10, 0) << P::Closed;
    QTest::newRow("元旦 2027, a Friday") << at(2027, 1, 1, 10, 0) << P::Closed;
    QTest::newRow("国庆 2026, a Thursday") << at(2026, 10, 1, 10, 0) << P::Closed;
}

void TestTradingSessions::phases()
{
    QFETCH(QDateTime, when);
    QFETCH(SessionPhase, phase);
    QCOMPARE(sessionPhase(when), phase);
}

void TestTradingSessions::orderDay_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QDate>("day");
    QTest::newRow("Friday night: Monday") << at(2026, 12, 18, 21, 0) << Monday;
    QTest::newRow("Friday 14:59: Friday") << at(2026, 12, 18, 14, 59) << Friday;
    QTest::newRow("Friday 15:00: Monday") << at(2026, 12, 18, 15, 0) << Monday;
    QTest::newRow("Sunday: Monday") << at(2026, 12, 20, 12, 0) << Monday;
    QTest::newRow("Monday 08:00: Monday") << at(2026, 12, 21, 8, 0) << Monday;
    QTest::newRow("New Year's Eve: after the holiday and the weekend")
        << at(2026, 12, 31, 16, 0) << QDate(2027, 1, 4);
}

void TestTradingSessions::orderDay()
{
    QFETCH(QDateTime, when);
    QFETCH(QDate, day);
    QCOMPARE(orderTradingDay(when), day);
}

// A buy entered on Friday night is taken (已报) for Monday: Friday's quotes neither fill nor lapse
// it, Monday's opening quote does fill it.
void TestTradingSessions::nightOrderWaitsForTheOpenAndFills()
{
    OrderFixture f;
    sessionsAccount(f, at(2026, 12, 18, 21, 0));
    QCOMPARE(placeLimit(f, QStringLiteral("10.01"), 500, quoteOf(Friday)), OrderOutcome::Done);
    QCOMPARE(f.prompter.informed.last(), msg::trade::WaitsForTheOpen);
    QCOMPARE(f.orders().at(0).order.day, Monday);
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tJXC")), QStringLiteral("0"));

    QuoteMatchResult result =
        matchQuote(SampleCode, quoteOf(Friday), f.rules, f.clock, f.t.ledger());
    QVERIFY(result.events.isEmpty());
    QCOMPARE(result.lapsed, 0);

    WaitingOrders orders(f.t.ledger(), f.rules, f.clock);
    setClock(f, at(2026, 12, 21, 9, 0)); // Monday, before the auction: started afresh
    QCOMPARE(orders.lapseEarlierDays(), 0);
    result = matchQuote(SampleCode, quoteOf(Monday), f.rules, f.clock, f.t.ledger());
    QVERIFY(result.events.isEmpty());

    setClock(f, at(2026, 12, 21, 9, 26)); // the open is set
    result = matchQuote(SampleCode, quoteOf(Monday), f.rules, f.clock, f.t.ledger());
    QCOMPARE(result.events.size(), 1);
    QCOMPARE(result.events.at(0).outcome.quantity, 500);
    QCOMPARE(orderStateText(f.orders().at(0).state, f.orders().at(0).order.filled),
             QStringLiteral("已成"));
}

// An order still waiting at 15:00 lapses at that day's close: on the next quote, or as the
// program starts later that evening.
void TestTradingSessions::orderLapsesAtItsDaysClose()
{
    OrderFixture f;
    sessionsAccount(f, at(2026, 12, 21, 10, 0));
    QCOMPARE(placeLimit(f, QStringLiteral("9.90"), 500, quoteOf(Monday)), OrderOutcome::Done);
    QCOMPARE(placeLimit(f, QStringLiteral("9.91"), 500, quoteOf(Monday)), OrderOutcome::Done);
    QCOMPARE(f.prompter.informed.last(), msg::trade::OrderWaiting);

    setClock(f, at(2026, 12, 21, 14, 59));
    QCOMPARE(matchQuote(SampleCode, quoteOf(Monday), f.rules, f.clock, f.t.ledger()).lapsed, 0);
    setClock(f, at(2026, 12, 21, 15, 0, 3));
    const QuoteMatchResult result =
        matchQuote(SampleCode, quoteOf(Monday), f.rules, f.clock, f.t.ledger());
    QCOMPARE(result.lapsed, 2);
    QCOMPARE(f.orders().at(0).remark, LapsedAtClose);

    OrderFixture g;
    sessionsAccount(g, at(2026, 12, 21, 10, 0));
    QCOMPARE(placeLimit(g, QStringLiteral("9.90"), 500, quoteOf(Monday)), OrderOutcome::Done);
    setClock(g, at(2026, 12, 21, 20, 0));
    WaitingOrders orders(g.t.ledger(), g.rules, g.clock);
    QCOMPARE(orders.lapseEarlierDays(), 1);
    QCOMPARE(g.orders().at(0).state, OrderState::Cancelled);
}

void TestTradingSessions::marketOrdersOnlyInContinuousTrading_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("opening call auction")
        << at(2026, 12, 21, 9, 16) << msg::trade::MarketRefusedInAuction;
    QTest::newRow("closing call auction")
        << at(2026, 12, 21, 14, 58) << msg::trade::MarketRefusedInAuction;
    QTest::newRow("lunch") << at(2026, 12, 21, 12, 0) << msg::trade::OutOfSession;
    QTest::newRow("Saturday") << at(2026, 12, 19, 10, 0) << msg::trade::OutOfSession;
    QTest::newRow("a holiday") << at(2027, 1, 1, 10, 0) << msg::trade::OutOfSession;
    QTest::newRow("continuous") << at(2026, 12, 21, 10, 0) << QString();
}

void TestTradingSessions::marketOrdersOnlyInContinuousTrading()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, refusal);
    OrderFixture f;
    sessionsAccount(f, when);
    const StockQuote quote = quoteOf(when.date());
    const CurrentQuote current = f.lookedUp(1, TradeSide::Buy, quote);
    const OrderOutcome outcome =
        placeMarketOrder(orderInput(1, QStringLiteral("100"), QStringLiteral("10")), TradeSide::Buy,
                         OrderKind::FiveLevelsCancel, current, f.rules.of(AccountCode(1)), f.clock,
                         f.t.ledger(), f.prompter);
    if (refusal.isEmpty()) {
        QCOMPARE(outcome, OrderOutcome::Done);
        return;
    }
    QCOMPARE(outcome, OrderOutcome::Refused);
    QCOMPARE(f.prompter.informed, QStringList{refusal});
    QCOMPARE(f.t.scalar(QStringLiteral("SELECT COUNT(*) FROM tOrder")), QStringLiteral("0"));
}

void TestTradingSessions::cancelsKeepTheExchangesHours_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("09:16") << at(2026, 12, 21, 9, 16) << QString();
    QTest::newRow("09:21") << at(2026, 12, 21, 9, 21) << msg::trade::NoCancelInOpeningCall;
    QTest::newRow("10:00") << at(2026, 12, 21, 10, 0) << QString();
    QTest::newRow("14:58") << at(2026, 12, 21, 14, 58) << msg::trade::NoCancelInClosingCall;
}

// Each order is placed at 09:16 and cancelled at `when`, alone and with 全部撤单.
void TestTradingSessions::cancelsKeepTheExchangesHours()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, refusal);
    OrderFixture f;
    sessionsAccount(f, at(2026, 12, 21, 9, 16));
    QCOMPARE(placeLimit(f, QStringLiteral("9.90"), 100, quoteOf(Monday)), OrderOutcome::Done);
    QCOMPARE(placeLimit(f, QStringLiteral("9.90"), 100, quoteOf(Monday)), OrderOutcome::Done);
    setClock(f, when);
    f.prompter.clear();
    QCOMPARE(cancelOrder(f.orders().at(0), f.t.ledger(), f.prompter, f.clock, true),
             refusal.isEmpty());
    QCOMPARE(cancelAllOrders(AccountCode(1), f.t.ledger(), f.prompter, f.clock, true),
             refusal.isEmpty() ? 1 : 0);
    if (!refusal.isEmpty())
        QCOMPARE(f.prompter.informed, (QStringList{refusal, refusal}));
}

QTEST_GUILESS_MAIN(TestTradingSessions)
#include "tst_trading_sessions.moc"
