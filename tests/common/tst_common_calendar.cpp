// The exchanges' trading days: weekdays less the published holidays, with the weekends the
// State Council makes working days (调休) still closed.
#include "common/TradingCalendar.h"

#include <QTest>

using namespace yanlan;

class TestCommonCalendar : public QObject
{
    Q_OBJECT

private slots:
    void tradingDays_data();
    void tradingDays();
    void neighbours_data();
    void neighbours();
    void closuresBefore();
    void table();
};

void TestCommonCalendar::tradingDays_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("trading");
    QTest::addColumn<QString>("holiday"); // the closure it falls in; empty when none

    QTest::newRow("an ordinary Monday") << QDate(2026, 12, 14) << true << "";
    QTest::newRow("an ordinary Saturday") << QDate(2026, 12, 12) << false << "";
    QTest::newRow("元旦, a Thursday") << QDate(2026, 1, 1) << false << "元旦";
    QTest::newRow("the Friday after 元旦") << QDate(2026, 1, 2) << false << "元旦";
    QTest::newRow("a Sunday made a working day stays closed") << QDate(2026, 1, 4) << false << "";
    QTest::newRow("first day after 元旦") << QDate(2026, 1, 5) << true << "";
    QTest::newRow("the Friday before 春节") << QDate(2026, 2, 13) << true << "";
    QTest::newRow("a Saturday made a working day") << QDate(2026, 2, 14) << false << "";
    QTest::newRow("春节 begins on a Sunday") << QDate(2026, 2, 15) << false << "春节";
    QTest::newRow("春节's last day, a Monday") << QDate(2026, 2, 23) << false << "春节";
    QTest::newRow("first day after 春节") << QDate(2026, 2, 24) << true << "";
    QTest::newRow("清明节 on a Monday") << QDate(2026, 4, 6) << false << "清明节";
    QTest::newRow("劳动节 on a Tuesday") << QDate(2026, 5, 5) << false << "劳动节";
    QTest::newRow("after 劳动节") << QDate(2026, 5, 6) << true << "";
    QTest::newRow("端午节 on a Friday") << QDate(2026, 6, 19) << false << "端午节";
    QTest::newRow("中秋节 on a Friday") << QDate(2026, 9, 25) << false << "中秋节";
    QTest::newRow("the Wednesday before 国庆节") << QDate(2026, 9, 30) << true << "";
    QTest::newRow("国庆节's last day") << QDate(2026, 10, 7) << false << "国庆节";
    QTest::newRow("first day after 国庆节") << QDate(2026, 10, 8) << true << "";
    QTest::newRow("the last day of 2026") << QDate(2026, 12, 31) << true << "";
    QTest::newRow("元旦 2027") << QDate(2027, 1, 1) << false << "元旦";
    QTest::newRow("春节 2027 on a Monday") << QDate(2027, 2, 8) << false << "春节";
    QTest::newRow("after 春节 2027") << QDate(2027, 2, 15) << true << "";
    QTest::newRow("春节 2025") << QDate(2025, 1, 31) << false << "春节";
    QTest::newRow("国庆节 2025, the 8th") << QDate(2025, 10, 8) << false << "国庆节、中秋节";
    QTest::newRow("no date") << QDate() << false << "";
}

void TestCommonCalendar::tradingDays()
{
    QFETCH(QDate, date);
    QFETCH(bool, trading);
    QFETCH(QString, holiday);
    QCOMPARE(TradingCalendar::isTradingDay(date), trading);
    const TradingCalendar::Closure *c = TradingCalendar::closureOn(date);
    QCOMPARE(c ? c->holiday : QString(), holiday);
    QCOMPARE(TradingCalendar::isHoliday(date), !holiday.isEmpty());
}

void TestCommonCalendar::neighbours_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("next");
    QTest::addColumn<QDate>("previous");
    QTest::newRow("mid-week") << QDate(2026, 12, 16) << QDate(2026, 12, 17) << QDate(2026, 12, 15);
    QTest::newRow("over a weekend")
        << QDate(2026, 12, 11) << QDate(2026, 12, 14) << QDate(2026, 12, 10);
    QTest::newRow("into 国庆节") << QDate(2026, 9, 30) << QDate(2026, 10, 8) << QDate(2026, 9, 29);
    QTest::newRow("out of 国庆节")
        << QDate(2026, 10, 8) << QDate(2026, 10, 9) << QDate(2026, 9, 30);
    QTest::newRow("from a holiday")
        << QDate(2026, 2, 18) << QDate(2026, 2, 24) << QDate(2026, 2, 13);
    QTest::newRow("over the year's end")
        << QDate(2026, 12, 31) << QDate(2027, 1, 4) << QDate(2026, 12, 30);
}

void TestCommonCalendar::neighbours()
{
    QFETCH(QDate, date);
    QFETCH(QDate, next);
    QFETCH(QDate, previous);
    QCOMPARE(TradingCalendar::nextTradingDay(date), next);
    QCOMPARE(TradingCalendar::previousTradingDay(date), previous);
}

void TestCommonCalendar::closuresBefore()
{
    // 2026 closes on 19 weekdays: 2 at 元旦, 6 at 春节, 1 at 清明节, 3 at 劳动节, 1 at 端午节,
    // 1 at 中秋节 and 5 at 国庆节
    const int before2026 = TradingCalendar::weekdayClosuresBefore(QDate(2026, 1, 1));
    QCOMPARE(TradingCalendar::weekdayClosuresBefore(QDate(2027, 1, 1)) - before2026, 19);
    int weekdays = 0, trading = 0;
    for (QDate d(2026, 1, 1); d.year() == 2026; d = d.addDays(1)) {
        weekdays += d.dayOfWeek() <= 5;
        trading += TradingCalendar::isTradingDay(d);
    }
    QCOMPARE(weekdays - trading, 19);
    QCOMPARE(trading, 242);
    // a holiday itself does not count among the closures before it
    QCOMPARE(TradingCalendar::weekdayClosuresBefore(QDate(2026, 1, 2)) - before2026, 1);
}

void TestCommonCalendar::table()
{
    // closures in order, each within one year, none overlapping; the 2026 ones from the
    // exchanges' own notice
    const QList<TradingCalendar::Closure> &all = TradingCalendar::closures();
    QVERIFY(!all.isEmpty());
    for (qsizetype i = 0; i < all.size(); ++i) {
        const TradingCalendar::Closure &c = all[i];
        QVERIFY(c.first.isValid() && c.first <= c.last && c.first.year() == c.last.year());
        QVERIFY(!c.holiday.isEmpty());
        QCOMPARE(c.confirmed, c.first.year() == 2026);
        if (i > 0)
            QVERIFY(all[i - 1].last < c.first);
    }
    QVERIFY(TradingCalendar::knownUntil() >= QDate(2026, 12, 31));
    // the session's times in order
    QVERIFY(TradingCalendar::OpeningAuctionStart < TradingCalendar::OpeningCancelEnd);
    QVERIFY(TradingCalendar::OpeningCancelEnd < TradingCalendar::OpeningAuctionEnd);
    QVERIFY(TradingCalendar::OpeningAuctionEnd < TradingCalendar::MorningOpen);
    QCOMPARE(TradingCalendar::MorningClose - TradingCalendar::MorningOpen +
                 TradingCalendar::AfternoonClose - TradingCalendar::AfternoonOpen,
             4 * 3600);
    QVERIFY(TradingCalendar::ClosingAuctionStart < TradingCalendar::AfternoonClose);
}

QTEST_GUILESS_MAIN(TestCommonCalendar)
#include "tst_common_calendar.moc"
