// Dividends and bonus issues credited to the accounts that held the security at the record
// date's close, once only, learnt from a real HTTP server; the holding-period tax a sale on a
// rules account pays; the credits in 交易明细 and in the ledger tool's check.

#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"
#include "reports/HistoryModel.h"
#include "reports/HoldingsValuation.h"
#include "reports/TradeHistory.h"
#include "storage/LedgerCheck.h"
#include "trading/CorporateActionSync.h"
#include "trading/DividendCredit.h"
#include "trading/DividendTax.h"
#include "trading/TradeBooking.h"

#include <QTest>

using namespace yanlan;
using yanlan::test::FixedClock;
using yanlan::test::RecordingPrompter;
using yanlan::test::TestLedger;
using yanlan::test::TestQuoteServer;

namespace {

const QString Code = QStringLiteral("sh600000");
const QDate Record(2026, 6, 25);

// 10派4 paid on the ex-date; with bonus shares 10送3 listed the day after
CorporateEvent dividendEvent(int bonusPer10 = 0, double cashPer10 = 4)
{
    CorporateEvent e;
    e.code = Code;
    e.recordDate = Record;
    e.exDate = Record.addDays(1);
    e.payDate = e.exDate;
    e.listingDate = bonusPer10 > 0 ? e.exDate.addDays(1) : e.exDate;
    e.cashPer10 = cashPer10;
    e.bonusPer10 = bonusPer10;
    return e;
}

QString at(const QDate &day, const char *time = "10:00:00")
{
    return day.toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

QByteArray eventsReply(const QString &code, const QList<CorporateEvent> &events)
{
    QByteArray body = "{\"code\":\"" + code.toLatin1() + "\",\"name\":\"浦发银行\",\"events\":[";
    for (qsizetype i = 0; i < events.size(); ++i) {
        const CorporateEvent &e = events[i];
        body += QStringLiteral("%1{\"recordDate\":\"%2\",\"exDate\":\"%3\",\"payDate\":\"%4\","
                               "\"listingDate\":\"%5\",\"mark\":\"XD\",\"bonusPer10\":%6,"
                               "\"transferPer10\":%7,\"rightsPer10\":0,\"cashPer10\":%8,"
                               "\"rightsPrice\":0.00,\"prevClose\":null,\"reference\":null}")
                    .arg(i ? "," : "", e.recordDate.toString(Qt::ISODate),
                         e.exDate.toString(Qt::ISODate), e.payDate.toString(Qt::ISODate),
                         e.listingDate.toString(Qt::ISODate))
                    .arg(e.bonusPer10)
                    .arg(e.transferPer10)
                    .arg(e.cashPer10, 0, 'f', 3)
                    .toUtf8();
    }
    return body + "]}\n";
}

// The cash of every account as its journal leaves it: the capital less the buys plus the sales
// (the journal rows of a test are written straight into tJXC).
void settleCash(TestLedger &t)
{
    t.exec(QStringLiteral("UPDATE tAccount SET YE=Init-(SELECT IFNULL(SUM(IIF(flag=1,je,-je)),0) "
                          "FROM tJXC WHERE tJXC.Code=tAccount.Code)"));
}

double cashOf(TestLedger &t, int account)
{
    return t.scalar(QStringLiteral("SELECT YE FROM tAccount WHERE Code=%1").arg(account))
        .toDouble();
}

} // namespace

class TestTradingDividends : public QObject
{
    Q_OBJECT

private slots:
    void creditsTheRecordDatesHolding_data();
    void creditsTheRecordDatesHolding();
    void bonusSharesKeepTheTotalCost();
    void exDateKeepsTheAssets();
    void onceOnlyAcrossRestarts();
    void serviceWithoutEvents_data();
    void serviceWithoutEvents();
    void taxRate_data();
    void taxRate();
    void saleOnRulesAccountPaysTheTax_data();
    void saleOnRulesAccountPaysTheTax();
    void historyShowsCredits();
    void checkFindsWrongCredits();
};

void TestTradingDividends::creditsTheRecordDatesHolding_data()
{
    QTest::addColumn<QStringList>("trades"); // "flag quantity day-offset-from-record"
    QTest::addColumn<double>("cash");
    QTest::newRow("bought two days before") << QStringList{"1 1000 -2"} << 400.0;
    QTest::newRow("bought on the record date") << QStringList{"1 1000 0"} << 400.0;
    QTest::newRow("bought on the ex-date") << QStringList{"1 1000 1"} << 0.0;
    QTest::newRow("sold before the record date") << QStringList{"1 1000 -5", "2 1000 -1"} << 0.0;
    QTest::newRow("part sold on the record date") << QStringList{"1 1000 -5", "2 400 0"} << 240.0;
    QTest::newRow("sold on the ex-date") << QStringList{"1 1000 -5", "2 1000 1"} << 400.0;
    QTest::newRow("odd lot, to the cent") << QStringList{"1 333 -3"} << 133.2;
}

void TestTradingDividends::creditsTheRecordDatesHolding()
{
    QFETCH(QStringList, trades);
    QFETCH(double, cash);
    TestLedger t;
    qint64 held = 0;
    for (const QString &trade : trades) {
        const QStringList f = trade.split(QLatin1Char(' '));
        const int flag = f[0].toInt(), quantity = f[1].toInt();
        t.addTrade(2, Code, QStringLiteral("浦发银行"), flag, quantity, 10, 10,
                   at(Record.addDays(f[2].toInt())));
        held += flag == 1 ? quantity : -quantity;
    }
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (2,'sh600000',%1,10)")
               .arg(held));
    settleCash(t);
    const double before = cashOf(t, 2);

    // not yet due the day before the pay date
    QCOMPARE(creditCorporateEvents(t.ledger(), {dividendEvent()}, Record).cashRows, 0);
    const DividendCredits done =
        creditCorporateEvents(t.ledger(), {dividendEvent()}, Record.addDays(1));
    QCOMPARE(done.failures, 0);
    QCOMPARE(done.cashRows, cash > 0 ? 1 : 0);
    QCOMPARE(cashOf(t, 2), before + cash);
    // the other accounts held nothing
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM tDividend WHERE Code<>2")),
             QStringLiteral("0"));
    QVERIFY2(checkLedgerFile(t.path()).isEmpty(),
             qPrintable(checkLedgerFile(t.path()).value(0).describe()));
}

void TestTradingDividends::bonusSharesKeepTheTotalCost()
{
    // 10派4送3 on 1,000 shares at 10.00: 400 yuan on the ex-date, 300 shares the day after, the
    // cost price lowered so that the position still cost 10,000
    TestLedger t;
    t.addTrade(3, Code, QStringLiteral("浦发银行"), 1, 1000, 10, 0, at(Record.addDays(-2)));
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (3,'sh600000',1000,10)"));
    settleCash(t);
    const double before = cashOf(t, 3);

    DividendCredits done = creditCorporateEvents(t.ledger(), {dividendEvent(3)}, Record.addDays(1));
    QCOMPARE(done.cashRows, 1);
    QCOMPARE(done.shareRows, 0); // listed a day later
    QCOMPARE(t.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=3")),
             QStringLiteral("1000"));
    done = creditCorporateEvents(t.ledger(), {dividendEvent(3)}, Record.addDays(2));
    QCOMPARE(done.cashRows, 0);
    QCOMPARE(done.shareRows, 1);
    QCOMPARE(done.shares, qint64(300));
    QCOMPARE(cashOf(t, 3), before + 400);
    QCOMPARE(t.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=3")),
             QStringLiteral("1300"));
    const double costPrice =
        t.scalar(QStringLiteral("SELECT CBJ FROM tStore WHERE CODE=3")).toDouble();
    QCOMPARE(costPrice, 7.6923);
    // to the cost price's four decimals
    QVERIFY(std::fabs(costPrice * 1300 - 10000) <= 0.00005 * 1300);
    QVERIFY2(checkLedgerFile(t.path()).isEmpty(),
             qPrintable(checkLedgerFile(t.path()).value(0).describe()));

    // a later event counts the bonus shares in the holding
    CorporateEvent next = dividendEvent(0, 2);
    next.recordDate = Record.addDays(30);
    next.exDate = next.payDate = next.listingDate = Record.addDays(31);
    done = creditCorporateEvents(t.ledger(), {dividendEvent(3), next}, Record.addDays(40));
    QCOMPARE(done.cashRows, 1);
    QCOMPARE(done.cash, 260.0);
}

void TestTradingDividends::exDateKeepsTheAssets()
{
    // 1,000 shares closing at 13.40 on the record date; 10派4送3 makes the ex-date's previous
    // close (13.40 − 0.40) ÷ 1.3 = 10.00. Valued at 10.00 on the ex-date the account holds 1,300
    // shares and the 400 yuan: its assets are what they were at the record date's close, so the
    // review counts the dividend as return instead of a 25 % loss
    TestLedger t;
    t.addTrade(3, Code, QStringLiteral("浦发银行"), 1, 1000, 10, 0, at(Record.addDays(-2)));
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (3,'sh600000',1000,10)"));
    settleCash(t);
    TestQuoteServer server;
    QuoteSettings settings;
    settings.host = server.host();
    FixedClock clock{Record.addDays(1)};
    RecordingPrompter prompter;
    server.setQuote(
        Code, yanlan::test::quoteReply(Code, {QStringLiteral("浦发银行"), QStringLiteral("13.40"),
                                              QStringLiteral("13.20"), QStringLiteral("13.40")}));
    const HoldingsRefresh before =
        refreshHoldings(AccountCode(3), t.ledger(), settings, clock, prompter);
    QVERIFY(before.completed);
    const double assetsBefore = before.marketValue + before.summary->cashAmount;

    QCOMPARE(creditCorporateEvents(t.ledger(), {dividendEvent(3)}, Record.addDays(2)).shareRows, 1);
    server.setQuote(
        Code, yanlan::test::quoteReply(Code, {QStringLiteral("XD浦发银行"), QStringLiteral("10.00"),
                                              QStringLiteral("10.00"), QStringLiteral("10.00")}));
    // the next day's quote service: a program started afresh remembers no earlier quote
    QuoteSettings nextDay;
    nextDay.host = server.host();
    const HoldingsRefresh after =
        refreshHoldings(AccountCode(3), t.ledger(), nextDay, clock, prompter);
    QVERIFY(after.completed);
    QCOMPARE(after.rows.size(), 1);
    QCOMPARE(after.rows[0].zqsl, 1300);
    QCOMPARE(after.marketValue, 13000.0);
    QCOMPARE(after.marketValue + after.summary->cashAmount, assetsBefore);
    QVERIFY2(prompter.informed.isEmpty(), qPrintable(prompter.informed.join(QLatin1Char('\n'))));
}

void TestTradingDividends::onceOnlyAcrossRestarts()
{
    // the program asks the service at every start: what was credited before is never credited
    // again, also by another copy of the program opening the same ledger
    TestQuoteServer server;
    server.setReply(QStringLiteral("/events?code=sh600000&days=1000"), 200,
                    eventsReply(Code, {dividendEvent(3)}));
    TestLedger t;
    t.addTrade(1, Code, QStringLiteral("浦发银行"), 1, 1000, 10, 0, at(Record.addDays(-2)));
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sh600000',1000,10)"));
    QuoteSettings settings;
    settings.host = server.host();
    const double before = cashOf(t, 1);

    const DividendCredits first = syncCorporateActions(t.ledger(), settings, Record.addDays(5));
    QCOMPARE(first.failures, 0);
    QCOMPARE(first.cashRows, 1);
    QCOMPARE(first.shareRows, 1);
    QCOMPARE(dividendNotice(first), QStringLiteral("1 笔红利、1 笔送转股已入账"));
    QVERIFY(server.requestedTargets().contains(QStringLiteral("/events?code=sh600000&days=1000")));
    for (int restart = 0; restart < 2; ++restart) {
        Ledger again;
        QVERIFY2(again.open(t.path()), qPrintable(again.openError()));
        const DividendCredits later = syncCorporateActions(again, settings, Record.addDays(6));
        QCOMPARE(later.cashRows + later.shareRows, 0);
        QCOMPARE(dividendNotice(later), QString());
    }
    QCOMPARE(cashOf(t, 1), before + 400);
    QCOMPARE(t.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=1")),
             QStringLiteral("1300"));
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM tDividend")), QStringLiteral("2"));
}

void TestTradingDividends::serviceWithoutEvents_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("failure");
    QTest::newRow("no /events (404)") << 404 << QByteArray("not found") << false;
    QTest::newRow("server error") << 500 << QByteArray("boom") << true;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << true;
    QTest::newRow("another code") << 200
                                  << eventsReply(QStringLiteral("sz000001"), {dividendEvent()})
                                  << true;
    QTest::newRow("dates out of order")
        << 200
        << eventsReply(Code, {dividendEvent()})
               .replace("\"exDate\":\"2026-06-26\"", "\"exDate\":\"2026-06-20\"")
        << true;
    QTest::newRow("negative cash")
        << 200
        << eventsReply(Code, {dividendEvent()}).replace("\"cashPer10\":4.000", "\"cashPer10\":-4")
        << true;
}

void TestTradingDividends::serviceWithoutEvents()
{
    // a service without events has none; a broken reply credits nothing and says so
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, failure);
    TestQuoteServer server;
    server.setReply(QStringLiteral("/events?code=sh600000&days=1000"), status, body);
    TestLedger t;
    t.addTrade(1, Code, QStringLiteral("浦发银行"), 1, 1000, 10, 0, at(Record.addDays(-2)));
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sh600000',1000,10)"));
    QuoteSettings settings;
    settings.host = server.host();
    const DividendCredits done = syncCorporateActions(t.ledger(), settings, Record.addDays(5));
    QCOMPARE(done.failures > 0, failure);
    QCOMPARE(done.cashRows + done.shareRows, 0);
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM tDividend")), QStringLiteral("0"));
}

void TestTradingDividends::taxRate_data()
{
    QTest::addColumn<QDate>("bought");
    QTest::addColumn<QDate>("sold");
    QTest::addColumn<double>("rate");
    const QDate d(2026, 3, 31);
    QTest::newRow("the same day") << d << d << 0.20;
    QTest::newRow("a month to the day") << d << d.addMonths(1) << 0.20;
    QTest::newRow("a month and a day") << d << d.addMonths(1).addDays(1) << 0.10;
    QTest::newRow("a year to the day") << d << d.addYears(1) << 0.10;
    QTest::newRow("a year and a day") << d << d.addYears(1).addDays(1) << 0.0;
}

void TestTradingDividends::taxRate()
{
    QFETCH(QDate, bought);
    QFETCH(QDate, sold);
    QFETCH(double, rate);
    QCOMPARE(dividendTaxRate(bought, sold), rate);
}

void TestTradingDividends::saleOnRulesAccountPaysTheTax_data()
{
    QTest::addColumn<QStringList>("buys"); // "quantity days-before-today"
    QTest::addColumn<int>("sold");
    QTest::addColumn<double>("tax");
    // 10派4: 0.40 a share
    QTest::newRow("held 20 days: 20 %") << QStringList{"1000 20"} << 1000 << 80.0;
    QTest::newRow("held 3 months: 10 %") << QStringList{"1000 92"} << 1000 << 40.0;
    QTest::newRow("held 400 days: none") << QStringList{"1000 400"} << 1000 << 0.0;
    QTest::newRow("first in, first out: the old lot first")
        << QStringList{"1000 400", "1000 20"} << 1500 << 40.0;
    QTest::newRow("part of a lot") << QStringList{"1000 20"} << 300 << 24.0;
}

void TestTradingDividends::saleOnRulesAccountPaysTheTax()
{
    QFETCH(QStringList, buys);
    QFETCH(int, sold);
    QFETCH(double, tax);
    const QDate today = QDate::currentDate();
    TestLedger t;
    qint64 held = 0;
    for (const QString &buy : buys) {
        const QStringList f = buy.split(QLatin1Char(' '));
        t.addTrade(2, Code, QStringLiteral("浦发银行"), 1, f[0].toInt(), 10, 0,
                   at(today.addDays(-f[1].toInt())));
        held += f[0].toInt();
    }
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (2,'sh600000',%1,10)")
               .arg(held));
    settleCash(t);
    CorporateEvent e = dividendEvent();
    e.recordDate = today.addDays(-10);
    e.exDate = e.payDate = e.listingDate = today.addDays(-9);
    QCOMPARE(creditCorporateEvents(t.ledger(), {e}, today).cashRows, 1);
    const double before = cashOf(t, 2);

    TradeRuleSettings rules;
    rules.enabled = true;
    const Booking sale{
        AccountCode(2), Code, QStringLiteral("浦发银行"), TradeSide::Sell, sold, 11, 10};
    QString error;
    QVERIFY(t.ledger().beginTransaction(&error));
    QCOMPARE(book(sale, rules, t.ledger(), &error), BookingResult::Booked);
    QVERIFY2(t.ledger().commitTransaction(&error), qPrintable(error));
    const double costs = bookingCosts(sale, rules).total();
    QCOMPARE(cashOf(t, 2), before + roundTo2(sold * 11.0) - costs - tax);
    QCOMPARE(t.scalar(QStringLiteral("SELECT IFNULL(SUM(Amount),0) FROM tDividendTax")).toDouble(),
             tax);
    // 交易明细 shows it in the sale's costs
    RecordingPrompter prompter;
    const HistoryResult history =
        queryHistory(AccountCode(2), {{}, {}, TradeSide::Sell, {}}, t.ledger(), prompter, true);
    QCOMPARE(history.rows.size(), 1);
    QCOMPARE(history.rows[0].fee.value_or(0), roundTo2(costs + tax));
    QVERIFY2(checkLedgerFile(t.path()).isEmpty(),
             qPrintable(checkLedgerFile(t.path()).value(0).describe()));
}

void TestTradingDividends::historyShowsCredits()
{
    TestLedger t;
    t.addTrade(1, Code, QStringLiteral("浦发银行"), 1, 1000, 10, 0, at(Record.addDays(-2)));
    t.addTrade(1, Code, QStringLiteral("浦发银行"), 2, 100, 11, 10, at(Record.addDays(3)));
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sh600000',1000,10)"));
    CorporateEvent e = dividendEvent(3);
    e.transferPer10 = 2;
    QCOMPARE(creditCorporateEvents(t.ledger(), {e}, Record.addDays(2)).shareRows, 2);
    RecordingPrompter prompter;
    const HistoryResult all = queryHistory(AccountCode(1), {}, t.ledger(), prompter);
    HistoryModel model;
    model.setRows(all.rows, false);
    QStringList kinds, quantities, prices, amounts;
    for (int r = 0; r < all.rows.size(); ++r) {
        kinds << model.index(r, HistoryModel::Flag).data().toString();
        quantities << model.index(r, HistoryModel::Sl).data().toString();
        prices << model.index(r, HistoryModel::Dj).data().toString();
        amounts << model.index(r, HistoryModel::Je).data().toString();
    }
    QCOMPARE(kinds, (QStringList{"买入", "红利", "送股", "转增", "卖出"}));
    QCOMPARE(quantities, (QStringList{"1000", "0", "300", "200", "100"}));
    // a dividend's price is the cash per share; shares credited have none
    QCOMPARE(prices, (QStringList{"10", "0.4", "", "", "11"}));
    QCOMPARE(amounts, (QStringList{"10000", "400", "0", "0", "1100"}));
    // a filter of one direction leaves the credits out
    QCOMPARE(queryHistory(AccountCode(1), {{}, {}, TradeSide::Buy, {}}, t.ledger(), prompter)
                 .rows.size(),
             1);
    QVERIFY(prompter.informed.isEmpty());
}

void TestTradingDividends::checkFindsWrongCredits()
{
    TestLedger t;
    t.addTrade(1, Code, QStringLiteral("浦发银行"), 1, 1000, 10, 0, at(Record.addDays(-2)));
    t.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sh600000',1000,10)"));
    settleCash(t);
    QCOMPARE(creditCorporateEvents(t.ledger(), {dividendEvent()}, Record.addDays(2)).cashRows, 1);
    QVERIFY(checkLedgerFile(t.path()).isEmpty());

    // a credit on more shares than were held at the record date, paid into the cash
    t.exec(QStringLiteral("UPDATE tDividend SET Held=2000, Amount=800"));
    t.exec(QStringLiteral("UPDATE tAccount SET YE=YE+400 WHERE Code=1"));
    QStringList problems;
    for (const LedgerProblem &p : checkLedgerFile(t.path()))
        problems << p.describe();
    QCOMPARE(problems, QStringList{"账户 1 sh600000: 股权登记日 2026-06-25 的红利按持股 2000 入账,"
                                   "登记日收盘持股却是 1000"});

    // the same event credited twice (a table without its key, as an older copy could leave it)
    t.exec(QStringLiteral("UPDATE tDividend SET Held=1000, Amount=400"));
    t.exec(QStringLiteral("CREATE TABLE tCopy AS SELECT * FROM tDividend"));
    t.exec(QStringLiteral("DROP TABLE tDividend"));
    t.exec(QStringLiteral("CREATE TABLE tDividend AS SELECT * FROM tCopy"));
    t.exec(QStringLiteral("INSERT INTO tDividend SELECT * FROM tCopy"));
    t.exec(QStringLiteral("DROP TABLE tCopy"));
    problems.clear();
    for (const LedgerProblem &p : checkLedgerFile(t.path()))
        problems << p.describe();
    QVERIFY2(problems.contains(
                 QStringLiteral("账户 1 sh600000: 股权登记日 2026-06-25 的红利入账了 2 次")),
             qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestTradingDividends)
#include "tst_trading_dividends.moc"
