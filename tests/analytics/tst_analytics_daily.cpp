// The daily record: written after a valuation that completed, one row per account and day,
// with the benchmark fetched beside the holdings; and the review read back from the ledger.
#include "RecordingPrompter.h"
#include "RowsText.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"
#include "WatchingPrompter.h"

#include "analytics/AccountReview.h"
#include "analytics/DailyRecord.h"
#include "common/Messages.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

const QDate Day1(2026, 1, 5);

struct Fixture
{
    TestLedger ledger;
    TestQuoteServer server;
    FixedClock clock{Day1};

    Fixture()
    {
        // account 1: 1000 sz000001 bought at 10, cash 90000, capital 100000
        ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 1000, 10, 0,
                        QStringLiteral("2026-01-02 10:00:00"));
        ledger.exec(
            QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',1000,10)"));
        ledger.exec(QStringLiteral("UPDATE tAccount SET YE=90000,Init=100000 WHERE Code=1"));
        price(QStringLiteral("12.50"));
        benchmark(QStringLiteral("4000.125"));
    }

    QuoteSettings settings() const
    {
        QuoteSettings s;
        s.host = server.host();
        s.timeoutSeconds = 5;
        return s;
    }

    void price(const QString &price)
    {
        server.setQuote(QStringLiteral("sz000001"),
                        quoteReply(QStringLiteral("sz000001"),
                                   {QStringLiteral("平安银行"), QStringLiteral("11.00"),
                                    QStringLiteral("11.00"), price}));
    }
    void benchmark(const QString &points)
    {
        server.setQuote(QStringLiteral("sh000300"),
                        quoteReply(QStringLiteral("sh000300"),
                                   {QStringLiteral("沪深300"), points, points, points}));
    }

    HoldingsRefresh refresh(Prompter &prompter)
    {
        return refreshHoldingsAndRecordDay(AccountCode(1), ledger.ledger(), settings(), clock,
                                           prompter);
    }

    // Every row of tDaily, "Code|Day|Assets|Cash|MarketValue|Capital|Benchmark".
    QStringList days()
    {
        LedgerRows rows;
        QString error;
        if (!ledger.ledger().select(
                QStringLiteral("SELECT Code,Day,Assets,Cash,MarketValue,Capital,"
                               "Benchmark FROM tDaily ORDER BY Code,Day"),
                rows, &error))
            return {QStringLiteral("failed: ") + error};
        ledger.takeStatements();
        return test::rowsAsText(rows);
    }
};

} // namespace

class TestAnalyticsDaily : public QObject
{
    Q_OBJECT

private slots:
    void recordsTheDay_data();
    void recordsTheDay();
    void writesTheDayInOneTransaction();
    void replacedWithinADayKeptAcrossDays();
    void failedValuationWritesNothing_data();
    void failedValuationWritesNothing();
    void failedWriteIsReportedAndKeepsTheDay();
    void reviewReadsTheLedger();
    void dayProfitAgainstThePreviousClose_data();
    void dayProfitAgainstThePreviousClose();
};

void TestAnalyticsDaily::recordsTheDay_data()
{
    QTest::addColumn<int>("benchmarkStatus"); // 0: served as a quote
    QTest::addColumn<QString>("benchmarkBody");
    QTest::addColumn<QString>("row");

    QTest::newRow("benchmark quoted")
        << 0 << QString() << "1|2026-01-05|102500|90000|12500|100000|4000.13";
    QTest::newRow("benchmark unknown to the service")
        << 200 << notFoundReply(QStringLiteral("sh000300"))
        << "1|2026-01-05|102500|90000|12500|100000|";
    QTest::newRow("benchmark request fails")
        << 500 << QStringLiteral("down") << "1|2026-01-05|102500|90000|12500|100000|";
    QTest::newRow("benchmark reply malformed")
        << 200 << QStringLiteral("var hq_str_sh000300=\"x,1\";")
        << "1|2026-01-05|102500|90000|12500|100000|";
}

void TestAnalyticsDaily::recordsTheDay()
{
    QFETCH(int, benchmarkStatus);
    QFETCH(QString, benchmarkBody);
    QFETCH(QString, row);

    Fixture f;
    if (benchmarkStatus != 0)
        f.server.setReply(QStringLiteral("/list=sh000300"), benchmarkStatus,
                          benchmarkBody.toUtf8());
    RecordingPrompter prompter;
    const HoldingsRefresh r = f.refresh(prompter);

    // the benchmark never fails the valuation and is never reported
    QCOMPARE(prompter.informed, QStringList());
    QVERIFY(r.completed);
    QCOMPARE(r.summary->total, QStringLiteral("102500.00"));
    QCOMPARE(f.days(), QStringList{row});
    // asked in the same round trip as the holding
    QCOMPARE(f.server.requestedTargets().value(0), QStringLiteral("/list=sz000001,sh000300"));
}

void TestAnalyticsDaily::writesTheDayInOneTransaction()
{
    Fixture f;
    RecordingPrompter prompter;
    f.ledger.takeStatements();
    f.refresh(prompter);
    const QStringList statements = f.ledger.takeStatements();
    // with the value at the previous close: 90000 cash and 1000 shares at 11.00
    // and where the benchmark stands from: its previous close; the day is still live
    QCOMPARE(statements.mid(statements.size() - 4),
             (QStringList{QStringLiteral("DELETE FROM tDaily WHERE CODE=1 AND Day='2026-01-05'"),
                          QStringLiteral("INSERT INTO tDaily (Code,Day,Assets,Cash,MarketValue,"
                                         "Capital,Benchmark) VALUES (1,'2026-01-05',102500,90000,"
                                         "12500,100000,4000.13)"),
                          QStringLiteral("INSERT OR REPLACE INTO tDayStart (Code,Day,Value) VALUES "
                                         "(1,'2026-01-05',101000)"),
                          QStringLiteral("INSERT OR REPLACE INTO tDayClose (Code,Day,BenchmarkPrev,"
                                         "Closed) VALUES (1,'2026-01-05',4000.13,0)")}));
}

void TestAnalyticsDaily::replacedWithinADayKeptAcrossDays()
{
    Fixture f;
    RecordingPrompter prompter;
    f.refresh(prompter);
    f.price(QStringLiteral("12.00"));
    f.benchmark(QStringLiteral("3990"));
    f.refresh(prompter);
    // the day's last valuation stands
    QCOMPARE(f.days(), QStringList{"1|2026-01-05|102000|90000|12000|100000|3990"});

    f.clock.date = Day1.addDays(1);
    f.price(QStringLiteral("13.255"));
    f.refresh(prompter);
    f.clock.date = Day1.addDays(3);
    f.server.setReply(QStringLiteral("/list=sh000300"), 404, QByteArray());
    f.refresh(prompter);
    QCOMPARE(prompter.informed, QStringList());
    QCOMPARE(f.days(), (QStringList{"1|2026-01-05|102000|90000|12000|100000|3990",
                                    "1|2026-01-06|103255|90000|13255|100000|3990",
                                    "1|2026-01-08|103255|90000|13255|100000|"}));

    // another account's valuation writes its own row only
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=5000.5,Init=5000 WHERE Code=3"));
    refreshHoldingsAndRecordDay(AccountCode(3), f.ledger.ledger(), f.settings(), f.clock, prompter);
    QCOMPARE(f.days().size(), 4);
    QCOMPARE(f.days().constLast(), QStringLiteral("3|2026-01-08|5000.5|5000.5|0|5000|"));
}

void TestAnalyticsDaily::failedValuationWritesNothing_data()
{
    QTest::addColumn<QString>("failure");

    QTest::newRow("held stock unknown to the service") << "not found";
    QTest::newRow("held stock's quote fails") << "http";
    QTest::newRow("journal unreadable") << "journal";
    QTest::newRow("account unreadable") << "account";
}

void TestAnalyticsDaily::failedValuationWritesNothing()
{
    QFETCH(QString, failure);

    Fixture f;
    RecordingPrompter prompter;
    f.refresh(prompter); // an earlier valuation of the day
    const QStringList before = f.days();
    QCOMPARE(before.size(), 1);

    f.price(QStringLiteral("20"));
    if (failure == QLatin1String("not found"))
        f.server.setQuote(QStringLiteral("sz000001"), notFoundReply(QStringLiteral("sz000001")));
    else if (failure == QLatin1String("http"))
        f.server.setReply(QStringLiteral("/list=sz000001"), 503, QByteArrayLiteral("busy"));
    else if (failure == QLatin1String("journal"))
        f.ledger.exec(QStringLiteral("ALTER TABLE tJXC RENAME TO tJXCGone"));
    else
        f.ledger.exec(QStringLiteral("ALTER TABLE tAccount RENAME TO tAccountGone"));
    prompter.clear();

    const HoldingsRefresh r = f.refresh(prompter);
    QCOMPARE(prompter.informed.size(), 1); // the valuation's own message, nothing more
    QVERIFY(!r.completed || !r.summary->accountRead);
    QCOMPARE(f.days(), before);
}

void TestAnalyticsDaily::failedWriteIsReportedAndKeepsTheDay()
{
    Fixture f;
    WatchingPrompter prompter(f.ledger.ledger());
    f.refresh(prompter);
    const QStringList before = f.days();
    f.ledger.exec(QStringLiteral("CREATE TRIGGER fail BEFORE INSERT ON tDaily BEGIN SELECT "
                                 "RAISE(ABORT,'boom'); END"));
    f.price(QStringLiteral("20"));

    const HoldingsRefresh r = f.refresh(prompter);
    QVERIFY(r.completed);
    QCOMPARE(prompter.informed, QStringList{QStringLiteral("对不起,保存每日记录失败!") + QChar(13) +
                                            QStringLiteral("账本拒绝了这项修改") + QChar(13) +
                                            QStringLiteral("boom")});
    QVERIFY2(!prompter.boxShownInTransaction(), "a box went up inside the transaction");
    // the delete went back with the failed insert
    QCOMPARE(f.days(), before);
}

void TestAnalyticsDaily::reviewReadsTheLedger()
{
    TestLedger ledger;
    // the worked example, written out of order
    const char *const days[] = {"'2026-02-09',106000,4100", "'2026-01-06',104000,4040",
                                "'2026-01-05',100000,4000", "'2026-01-07',97500,3960"};
    for (const char *day : days)
        ledger.exec(QStringLiteral("INSERT INTO tDaily (Code,Capital,Day,Assets,Benchmark) VALUES "
                                   "(2,100000,%1)")
                        .arg(QLatin1String(day)));
    // another account's days stay out
    ledger.exec(QStringLiteral("INSERT INTO tDaily (Code,Day,Assets,Capital) VALUES "
                               "(1,'2026-02-09',1,100000)"));
    ledger.addTrade(2, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 1000, 10, 0,
                    QStringLiteral("2026-01-05 10:00:00"));
    ledger.addTrade(2, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 2, 400, 11, 10,
                    QStringLiteral("2026-01-06 10:00:00"));
    ledger.addTrade(2, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 2, 300, 9.5, 10,
                    QStringLiteral("2026-02-09 10:00:00"));
    RecordingPrompter prompter;
    FixedClock clock(QDate(2026, 2, 9));

    const AccountReview review =
        loadAccountReview(AccountCode(2), ledger.ledger(), clock, prompter);
    QCOMPARE(prompter.informed, QStringList());
    QVERIFY(review.read);
    QCOMPARE(review.days.size(), 4);
    QCOMPARE(figureText(review.figures.cumulativeReturn), QStringLiteral("6.00"));
    QCOMPARE(figureText(review.figures.annualisedReturn), QStringLiteral("83.61"));
    QCOMPARE(figureText(review.figures.maxDrawdown), QStringLiteral("6.25"));
    // 02-09 has no start of its own and the record before it is weeks old: no 当日盈亏
    QCOMPARE(figureText(review.figures.dayProfit), QString());
    // 收益 400 and -150 as the history computes them
    QCOMPARE(figureText(review.figures.winRate), QStringLiteral("50.00"));
    QCOMPARE(figureText(review.figures.profitLossRatio), QStringLiteral("2.67"));
    QCOMPARE(review.figures.buyCount, 1);
    QCOMPARE(review.figures.sellCount, 2);
    QCOMPARE(review.months.size(), 2);
    QCOMPARE(review.months.at(1).realised, -150.0);
    QCOMPARE(review.curve.size(), 4);

    // an account that trades by the rules: a sale's 收益 is net of its costs, as in the history
    ledger.exec(QStringLiteral("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) "
                               "SELECT AutoID,5,2.2,0.04 FROM tJXC WHERE Code=2 AND flag=2 AND "
                               "dtDate LIKE '2026-01-06%'"));
    const AccountReview net =
        loadAccountReview(AccountCode(2), ledger.ledger(), clock, prompter, true);
    QCOMPARE(prompter.informed, QStringList());
    QCOMPARE(net.months.at(0).realised, 392.76);
    QCOMPARE(figureText(net.figures.profitLossRatio), QStringLiteral("2.62"));
    const HistoryResult history =
        queryHistory(AccountCode(2), HistoryFilter(), ledger.ledger(), prompter, true);
    double realised = 0;
    for (const HistoryRow &row : history.rows)
        realised += row.sy.value_or(0);
    QCOMPARE(net.months.at(0).realised + net.months.at(1).realised, realised);

    // an unreadable daily record is reported and nothing is shown
    ledger.exec(QStringLiteral("DROP TABLE tDaily"));
    const AccountReview failed =
        loadAccountReview(AccountCode(2), ledger.ledger(), clock, prompter);
    QVERIFY(!failed.read);
    QCOMPARE(prompter.informed.size(), 1);
    QVERIFY(prompter.informed.at(0).startsWith(msg::ReadTableFailed + QChar(13)));
}

void TestAnalyticsDaily::dayProfitAgainstThePreviousClose_data()
{
    // account 1 holds 1000 sz000001 from 01-02; its quote on 01-15: previous close 11.00,
    // price 12.50; its last record is from 01-05, ten days before
    QTest::addColumn<QStringList>("todaysTrades"); // "flag,quantity,price"
    QTest::addColumn<QString>("dayProfit");
    QTest::addColumn<QString>("rate");

    // 1000 × (12.50 − 11.00)
    // the value at 01-14's close: 90400 cash and 1000 × 11.00, 101400
    QTest::newRow("no trade today") << QStringList{} << "1500.00"
                                    << "1.48";
    // and 100 bought today at 12.00 gain 50 more
    QTest::newRow("a buy today") << QStringList{"1,100,12"} << "1550.00"
                                 << "1.53";
    // 400 sold today at 12.00 gained 400 × 1 over the previous close, the other 600 × 1.5
    QTest::newRow("a part sold today") << QStringList{"2,400,12"} << "1300.00"
                                       << "1.28";
    // all sold today at 11.50: valued at the previous close of a quote asked for it
    QTest::newRow("sold out today") << QStringList{"2,1000,11.5"} << "500.00"
                                    << "0.49";
}

// 当日盈亏 on 01-15 is measured against 01-14's close, not against the last recorded day.
void TestAnalyticsDaily::dayProfitAgainstThePreviousClose()
{
    QFETCH(QStringList, todaysTrades);
    QFETCH(QString, dayProfit);
    QFETCH(QString, rate);

    Fixture f;
    RecordingPrompter prompter;
    QVERIFY(f.refresh(prompter).completed); // 01-05: 102500
    f.clock.date = QDate(2026, 1, 15);
    // the cash at 01-14's close, before today's trades
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=90400 WHERE Code=1"));
    qint64 held = 1000;
    double cash = 90400;
    for (const QString &trade : todaysTrades) {
        const QStringList parts = trade.split(QLatin1Char(','));
        const int flag = parts.at(0).toInt();
        const int quantity = parts.at(1).toInt();
        const double price = parts.at(2).toDouble();
        f.ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), flag, quantity,
                          price, flag == 2 ? 10 : 0, QStringLiteral("2026-01-15 10:00:00"));
        held += flag == 1 ? quantity : -quantity;
        cash += flag == 1 ? -quantity * price : quantity * price;
    }
    f.ledger.exec(QStringLiteral("UPDATE tStore SET SL=%1 WHERE CODE=1").arg(held));
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=%1 WHERE Code=1").arg(cash, 0, 'f', 2));
    QVERIFY(f.refresh(prompter).completed);
    QCOMPARE(prompter.informed, QStringList());

    const AccountReview review =
        loadAccountReview(AccountCode(1), f.ledger.ledger(), f.clock, prompter);
    QVERIFY(review.read);
    QCOMPARE(figureText(review.figures.dayProfit), dayProfit);
    QCOMPARE(figureText(review.figures.dayProfitRate), rate);
}

QTEST_MAIN(TestAnalyticsDaily)
#include "tst_analytics_daily.moc"
