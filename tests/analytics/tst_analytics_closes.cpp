// Past days of the daily record written at their close from the market's daily history: the
// positions and cash at the end of each day, the closes of that day, the days the program did not
// run, and the benchmark's start shared by every account.
#include "TestLedger.h"

#include "analytics/DailyRecord.h"
#include "analytics/DayCloses.h"
#include "analytics/ReviewFigures.h"
#include "common/AccountCode.h"

#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

DailyHistory history(const QString &code, const QList<QPair<QString, double>> &closes)
{
    DailyHistory h;
    h.code = code;
    for (const auto &[day, close] : closes) {
        DailyBar bar;
        bar.day = QDate::fromString(day, Qt::ISODate);
        bar.open = bar.high = bar.low = bar.close = close;
        h.rows.append(bar);
    }
    return h;
}

// 沪深300 over two weeks (no rows at the weekend) and 平安银行, suspended on the 8th.
QHash<QString, DailyHistory> market()
{
    return {
        {BenchmarkCode, history(BenchmarkCode, {{"2026-01-02", 3900},
                                                {"2026-01-05", 4000},
                                                {"2026-01-06", 4040},
                                                {"2026-01-07", 4020},
                                                {"2026-01-08", 4060},
                                                {"2026-01-09", 4100}})},
        {"sz000001", history("sz000001", {{"2026-01-05", 10.20},
                                          {"2026-01-06", 10.50},
                                          {"2026-01-07", 10.80},
                                          {"2026-01-09", 11.00}})},
    };
}

const QDate Today(2026, 1, 9);

struct Fixture
{
    TestLedger ledger;

    Fixture()
    {
        // account 1 buys 1000 on the 5th and sells 400 on the 7th, with 7.24 of costs
        ledger.addTrade(1, "sz000001", "平安银行", 1, 1000, 10.00, 0, "2026-01-05 10:00:00");
        ledger.addTrade(1, "sz000001", "平安银行", 2, 400, 11.00, 10.00, "2026-01-07 10:00:00");
        ledger.exec("INSERT INTO tFee (JXCID,Commission,StampDuty,TransferFee) SELECT MAX(AutoID),"
                    "5,2.2,0.04 FROM tJXC");
        ledger.exec("UPDATE tAccount SET YE=94392.76 WHERE Code=1");
        // what the program recorded while it ran: a snapshot of the 5th and of the 7th, taken
        // whenever the page was opened; the 6th and the 8th it did not run
        ledger.exec("INSERT INTO tDaily (Code,Day,Assets,Cash,MarketValue,Capital,Benchmark) "
                    "VALUES (1,'2026-01-05',100004.92,90000,10004.92,100000,3990.5),"
                    "(1,'2026-01-07',99972.92,94392.76,5580.16,100000,4030),"
                    "(2,'2026-01-05',100000,100000,0,100000,3975.25)");
    }

    QStringList rows(int account)
    {
        QStringList out;
        const QString sql = QStringLiteral(
            "SELECT tDaily.Day||' '||Assets||' '||Cash||' '||MarketValue||' '||Benchmark||' '||"
            "IFNULL(tDayClose.BenchmarkPrev,'-')||' '||IFNULL(tDayClose.Closed,'-') FROM tDaily "
            "LEFT JOIN tDayClose ON tDayClose.Code=tDaily.Code AND tDayClose.Day=tDaily.Day "
            "WHERE tDaily.Code=%1 ORDER BY tDaily.Day");
        LedgerRows found;
        QString error;
        if (!ledger.ledger().select(sql.arg(account), found, &error))
            qFatal("%s", qPrintable(error));
        for (int r = 0; r < found.rowCount(); ++r)
            out << found.text(r, 0);
        return out;
    }
};

} // namespace

class TestAnalyticsCloses : public QObject
{
    Q_OBJECT
private slots:
    void pastDaysAreTheirCloseOnce();
    void theSameBenchmarkForTheSamePeriod();
    void aCloseNotKnownLeavesTheDayOpen();
    void codesTheClosesNeed();
    void dividendsCountFromTheirDay();
};

// Worked by hand: the 5th holds 1000 at 10.20 with 90000 of cash; the 6th 1000 at 10.50; the 7th
// 600 at 10.80 with 94392.76 (4400 less 7.24 of costs came in); the 8th 平安银行 did not trade, its
// last close 10.80 stands. The 9th is today, still live.
void TestAnalyticsCloses::pastDaysAreTheirCloseOnce()
{
    Fixture f;
    int written = 0;
    QString error;
    QVERIFY2(writeDayCloses(AccountCode(1), f.ledger.ledger(), BenchmarkCode, market(), Today,
                            &written, &error),
             qPrintable(error));
    QCOMPARE(written, 4);
    QCOMPARE(f.rows(1), (QStringList{"2026-01-05 100200 90000 10200 4000 3900 1",
                                     "2026-01-06 100500 90000 10500 4040 4000 1",
                                     "2026-01-07 100872.76 94392.76 6480 4020 4040 1",
                                     "2026-01-08 100872.76 94392.76 6480 4060 4020 1"}));

    // once closed, a day is not written again, whatever the history says later
    QHash<QString, DailyHistory> later = market();
    later[QStringLiteral("sz000001")].rows[0].close = 99;
    QVERIFY(writeDayCloses(AccountCode(1), f.ledger.ledger(), BenchmarkCode, later,
                           Today.addDays(1), &written, &error));
    QCOMPARE(written, 1); // the 9th, now over
    QCOMPARE(f.rows(1).first(), QStringLiteral("2026-01-05 100200 90000 10200 4000 3900 1"));
    QCOMPARE(f.rows(1).last(), QStringLiteral("2026-01-09 100992.76 94392.76 6600 4100 4060 1"));
}

// Three accounts recording the same days measure 沪深300 over the same period: from its close of
// the day before the first recorded day, not from whenever each page was opened.
void TestAnalyticsCloses::theSameBenchmarkForTheSamePeriod()
{
    Fixture f;
    int written = 0;
    QString error;
    std::optional<double> returns[2];
    for (int account : {1, 2}) {
        QVERIFY(writeDayCloses(AccountCode(account), f.ledger.ledger(), BenchmarkCode, market(),
                               Today, &written, &error));
        QVector<DailyValue> days;
        QVERIFY(readDailyValues(AccountCode(account), f.ledger.ledger(), days, &error));
        QCOMPARE(days.size(), 4);
        returns[account - 1] = computeReviewFigures(days, {}, Today).benchmarkReturn;
    }
    QVERIFY(returns[0] && returns[1]);
    QCOMPARE(*returns[0], *returns[1]);
    QCOMPARE(QString::number(*returns[0], 'f', 4), QStringLiteral("4.1026")); // 4060 / 3900 − 1
    const QVector<ReturnPoint> curve = returnSeries([&] {
        QVector<DailyValue> days;
        readDailyValues(AccountCode(2), f.ledger.ledger(), days, &error);
        return days;
    }());
    QCOMPARE(QString::number(*curve.first().benchmark, 'f', 4), QStringLiteral("2.5641"));
}

// Without the history of a security held that day (a service without it, a failed request), the
// day keeps its live value and is closed another time; days that do not need it are closed.
void TestAnalyticsCloses::aCloseNotKnownLeavesTheDayOpen()
{
    Fixture f;
    QHash<QString, DailyHistory> partial = market();
    partial.remove(QStringLiteral("sz000001"));
    int written = 0;
    QString error;
    QVERIFY(writeDayCloses(AccountCode(1), f.ledger.ledger(), BenchmarkCode, partial, Today,
                           &written, &error));
    QCOMPARE(written, 0);
    QCOMPARE(f.rows(1), (QStringList{"2026-01-05 100004.92 90000 10004.92 3990.5 - -",
                                     "2026-01-07 99972.92 94392.76 5580.16 4030 - -"}));
    // nothing at all without the trading days
    partial = market();
    partial.remove(BenchmarkCode);
    QVERIFY(writeDayCloses(AccountCode(1), f.ledger.ledger(), BenchmarkCode, partial, Today,
                           &written, &error));
    QCOMPARE(written, 0);
}

void TestAnalyticsCloses::codesTheClosesNeed()
{
    Fixture f;
    DayCloseNeeds needs;
    QString error;
    QVERIFY(dayCloseNeeds(AccountCode(1), f.ledger.ledger(), BenchmarkCode, &needs, &error));
    QCOMPARE(needs.firstDay, QDate(2026, 1, 5));
    QCOMPARE(needs.codes, (QStringList{"sz000001", BenchmarkCode}));
    QVERIFY(dayCloseNeeds(AccountCode(3), f.ledger.ledger(), BenchmarkCode, &needs, &error));
    QVERIFY(needs.codes.isEmpty()); // no record yet
}

// A cash dividend of 300 paid on the 8th and 60 bonus shares listed on the 8th: the days before
// have neither, the 8th both (600 + 60 shares at 10.80).
void TestAnalyticsCloses::dividendsCountFromTheirDay()
{
    Fixture f;
    f.ledger.exec("INSERT INTO tDividend (Code,GP,GPName,Kind,RecordDate,ExDate,Due,Held,Per10,"
                  "Quantity,Amount,Booked) VALUES (1,'sz000001','平安银行',1,'2026-01-06',"
                  "'2026-01-07','2026-01-08',1000,3,0,300,'2026-01-09 09:00:00'),"
                  "(1,'sz000001','平安银行',2,'2026-01-06','2026-01-07','2026-01-08',600,1,60,0,"
                  "'2026-01-09 09:00:00')");
    f.ledger.exec("UPDATE tAccount SET YE=94692.76 WHERE Code=1");
    int written = 0;
    QString error;
    QVERIFY2(writeDayCloses(AccountCode(1), f.ledger.ledger(), BenchmarkCode, market(), Today,
                            &written, &error),
             qPrintable(error));
    QCOMPARE(written, 4);
    QCOMPARE(f.rows(1).mid(2), (QStringList{"2026-01-07 100872.76 94392.76 6480 4020 4040 1",
                                            "2026-01-08 101820.76 94692.76 7128 4060 4020 1"}));
}

QTEST_GUILESS_MAIN(TestAnalyticsCloses)
#include "tst_analytics_closes.moc"
