// What the charts draw: moving averages, today's bar from the quote, and today's minutes
// carried on by the quotes.
#include "HistoryReplies.h"
#include "market/KLineSeries.h"
#include "market/MinuteSeries.h"
#include "market/MovingAverage.h"

#include <QTest>

#include <cmath>

using namespace yanlan;
using namespace yanlan::test;

class ChartSeriesTest : public QObject
{
    Q_OBJECT

private slots:
    void movingAverage_data();
    void movingAverage();
    void todaysBarFollowsTheQuote();
    void quotesThatMakeNoBar_data();
    void quotesThatMakeNoBar();
    void minutesCarriedOnByQuotes();
    void staleQuotesChangeNoMinute_data();
    void staleQuotesChangeNoMinute();
    void minutesFromQuotesAlone();
    void sessionOrAroundTheClock_data();
    void sessionOrAroundTheClock();
    void sessionSlots_data();
    void sessionSlots();
    void adjustedPrices_data();
    void adjustedPrices();
    void exDateOfToday();
};

namespace {

const QString Code = QStringLiteral("sz000001");
const QDate Today(2026, 12, 14);

StockQuote quoteAt(const QString &time, double price, double volume, double turnover,
                   const QDate &day = Today)
{
    return parseQuote(
        chartQuoteReply(Code, QStringLiteral("平安银行"), 10.50, 10.66, price,
                        std::max(10.80, price), std::min(10.40, price), volume, turnover,
                        QDateTime(day, QTime::fromString(time, QStringLiteral("HH:mm:ss")))));
}

MinuteHistory morning()
{
    MinuteHistory history;
    history.code = Code;
    history.date = Today;
    history.prevClose = 10.66;
    history.rows = {MinuteBar{QTime(9, 30), 10.50, 1000, 10500},
                    MinuteBar{QTime(9, 31), 10.60, 3000, 31800}};
    return history;
}

QVector<double> nan(int count)
{
    return QVector<double>(count, std::nan(""));
}

} // namespace

void ChartSeriesTest::movingAverage_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("period");
    QTest::addColumn<QVector<double>>("expected");

    QTest::newRow("MA5") << QVector<double>{10, 11, 12, 13, 14, 15, 9} << 5
                         << (nan(4) << 12 << 13 << 12.6);
    QTest::newRow("MA3 of a jump")
        << QVector<double>{1, 2, 3, 4, 10} << 3 << (nan(2) << 2 << 3 << 17.0 / 3);
    QTest::newRow("period 1 is the values")
        << QVector<double>{10.66, 10.3} << 1 << QVector<double>{10.66, 10.3};
    QTest::newRow("fewer values than the period") << QVector<double>{1, 2, 3} << 5 << nan(3);
    QTest::newRow("no period") << QVector<double>{1, 2} << 0 << nan(2);
    QTest::newRow("nothing") << QVector<double>{} << 5 << QVector<double>{};
    QVector<double> sixtyOne;
    for (int i = 1; i <= 61; ++i)
        sixtyOne << i;
    // the mean of 1..60 and of 2..61
    QTest::newRow("MA60") << sixtyOne << 60 << (nan(59) << 30.5 << 31.5);
}

void ChartSeriesTest::movingAverage()
{
    QFETCH(QVector<double>, values);
    QFETCH(int, period);
    QFETCH(QVector<double>, expected);
    const QVector<double> averages = yanlan::movingAverage(values, period);
    QCOMPARE(averages.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        if (std::isnan(expected.at(i)))
            QVERIFY2(std::isnan(averages.at(i)), qPrintable(QString::number(i)));
        else
            QVERIFY2(std::abs(averages.at(i) - expected.at(i)) < 1e-12,
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(averages.at(i))));
    }
    const double last = lastMovingAverage(values, period);
    if (expected.isEmpty() || std::isnan(expected.constLast()))
        QVERIFY(std::isnan(last));
    else
        QVERIFY(std::abs(last - expected.constLast()) < 1e-12);
}

void ChartSeriesTest::adjustedPrices_data()
{
    QTest::addColumn<int>("adjustment");
    QTest::addColumn<QList<double>>("closes"); // as shown, for closes 20.35, 20.50, 16.40, 16.60
    // 20.35 with 10派4送1配2 at 5.50 → 16.19: the factor steps by 20.50 ÷ 16.19 on the third day
    const double step = 20.50 / 16.19;
    QTest::newRow("不复权") << int(PriceAdjustment::None)
                            << QList<double>{20.35, 20.50, 16.40, 16.60};
    QTest::newRow("前复权") << int(PriceAdjustment::Forward)
                            << QList<double>{20.35 / step, 20.50 / step, 16.40, 16.60};
    QTest::newRow("后复权") << int(PriceAdjustment::Backward)
                            << QList<double>{20.35, 20.50, 16.40 * step, 16.60 * step};
}

void ChartSeriesTest::adjustedPrices()
{
    QFETCH(int, adjustment);
    QFETCH(QList<double>, closes);
    const double step = 20.50 / 16.19;
    QVector<DailyBar> rows = sampleDays(4, Today, 20.0);
    const double raw[] = {20.35, 20.50, 16.40, 16.60};
    for (int i = 0; i < 4; ++i) {
        rows[i].close = rows[i].open = rows[i].high = rows[i].low = raw[i];
        rows[i].factor = i < 2 ? 1.0 : step;
    }
    KLineSeries series;
    series.setHistory(rows);
    series.setAdjustment(PriceAdjustment(adjustment));
    QCOMPARE(series.exDateIndexes(), QVector<qsizetype>{2});
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(std::abs(series.bars().at(i).close - closes[i]) < 1e-9,
                 qPrintable(QString::number(series.bars().at(i).close)));
        QCOMPARE(series.bars().at(i).volume, rows[i].volume);
        QCOMPARE(series.rawBars().at(i).close, raw[i]);
    }
    // the moving averages follow the prices shown
    QVERIFY(std::isnan(series.averages(0).constLast()));
    // 前复权: the day before the ex-date closes at the reference price, no gap
    if (PriceAdjustment(adjustment) == PriceAdjustment::Forward)
        QVERIFY(std::abs(series.bars().at(1).close - 16.19) < 1e-9);
    // back to 不复权
    series.setAdjustment(PriceAdjustment::None);
    QCOMPARE(series.bars().at(1).close, 20.50);
}

void ChartSeriesTest::exDateOfToday()
{
    // today's quote opens from a reference price below the last close: today's bar is an
    // ex-date, and 前复权 moves every earlier bar by the step
    QVector<DailyBar> rows = sampleDays(4, Today, 10.66);
    rows.last().close = 10.66;
    KLineSeries series;
    series.setHistory(rows);
    series.setAdjustment(PriceAdjustment::Forward);
    const StockQuote quote =
        parseQuote(chartQuoteReply(Code, QStringLiteral("XD平安银行"), 10.30, 10.26, 10.40, 10.45,
                                   10.20, 500000, 5200000, QDateTime(Today, QTime(10, 0))));
    QVERIFY(series.applyQuote(quote, QDate()));
    QCOMPARE(series.exDateIndexes(), QVector<qsizetype>{4});
    QVERIFY(std::abs(series.rawBars().last().factor - 10.66 / 10.26) < 1e-12);
    QVERIFY(std::abs(series.bars().at(3).close - 10.26) < 1e-9);
    QCOMPARE(series.bars().last().close, 10.40);
    // a later quote of the same day keeps the step
    QVERIFY(series.applyQuote(quote, QDate()));
    QCOMPARE(series.exDateIndexes(), QVector<qsizetype>{4});
}

void ChartSeriesTest::todaysBarFollowsTheQuote()
{
    KLineSeries series;
    QVector<DailyBar> rows = sampleDays(4, Today, 10.66);
    series.setHistory(rows);
    QCOMPARE(series.size(), 4);
    QVERIFY(!series.hasToday());
    QVERIFY(std::isnan(series.averages(0).constLast()));

    QVERIFY(
        series.applyQuote(quoteAt(QStringLiteral("10:00:00"), 10.70, 500000, 5300000), QDate()));
    QCOMPARE(series.size(), 5);
    QVERIFY(series.hasToday());
    const DailyBar &today = series.bars().constLast();
    QCOMPARE(today.day, Today);
    QCOMPARE(today.open, 10.50);
    QCOMPARE(today.high, 10.80);
    QCOMPARE(today.low, 10.40);
    QCOMPARE(today.close, 10.70);
    QCOMPARE(today.volume, 500000.0);
    QCOMPARE(today.turnover, 5300000.0);
    QCOMPARE(series.previousClose(4), 10.66);
    double sum = 10.70;
    for (const DailyBar &bar : std::as_const(rows))
        sum += bar.close;
    QVERIFY(std::abs(series.averages(0).constLast() - sum / 5) < 1e-12);

    // a later quote moves the same bar, past its old high
    QVERIFY(
        series.applyQuote(quoteAt(QStringLiteral("10:05:00"), 11.00, 600000, 6400000), QDate()));
    QCOMPARE(series.size(), 5);
    QCOMPARE(series.bars().constLast().close, 11.00);
    QCOMPARE(series.bars().constLast().high, 11.00);
    QVERIFY(std::abs(series.averages(0).constLast() - (sum - 10.70 + 11.00) / 5) < 1e-12);
    QCOMPARE(series.bars().at(3).close, rows.at(3).close);
}

void ChartSeriesTest::quotesThatMakeNoBar_data()
{
    QTest::addColumn<QString>("reply");
    const QDateTime at(Today, QTime(10, 0));
    QTest::newRow("suspended") << chartQuoteReply(Code, QStringLiteral("平安银行"), 0, 10.66, 0, 0,
                                                  0, 0, 0, at);
    QTest::newRow("a day the history has closed")
        << chartQuoteReply(Code, QStringLiteral("平安银行"), 10, 10, 10.5, 10.8, 9.9, 1000, 10000,
                           QDateTime(Today.addDays(-10), QTime(10, 0)));
    QTest::newRow("no fields") << QStringLiteral("var hq_str_sz000001=\"\";");
}

void ChartSeriesTest::quotesThatMakeNoBar()
{
    QFETCH(QString, reply);
    KLineSeries series;
    series.setHistory(sampleDays(4, Today, 10.66));
    QVERIFY(!series.applyQuote(parseQuote(reply), Today));
    QCOMPARE(series.size(), 4);
    QVERIFY(!series.hasToday());
}

void ChartSeriesTest::minutesCarriedOnByQuotes()
{
    MinuteSeries series;
    series.setHistory(morning());
    QCOMPARE(series.averagePrices(), (QVector<double>{10.50, 42300.0 / 4000}));

    // the same minute: its price moves and what was traded since is added to it
    QVERIFY(series.applyQuote(quoteAt(QStringLiteral("09:31:40"), 10.62, 5000, 53040), QDate()));
    QCOMPARE(series.rows().size(), 2);
    QCOMPARE(series.rows().at(1).price, 10.62);
    QCOMPARE(series.rows().at(1).volume, 5000.0 - 1000);
    QCOMPARE(series.rows().at(1).turnover, 53040.0 - 10500);
    QCOMPARE(series.averagePrices().at(1), 53040.0 / 5000);

    // a later minute gets a row of its own
    QVERIFY(series.applyQuote(quoteAt(QStringLiteral("09:34:05"), 10.58, 6000, 63620), QDate()));
    QCOMPARE(series.rows().size(), 3);
    QCOMPARE(series.rows().at(2).time, QTime(9, 34));
    QCOMPARE(series.rows().at(2).volume, 1000.0);
    QCOMPARE(series.rows().at(2).turnover, 10580.0);
    QCOMPARE(series.averagePrices().at(2), 63620.0 / 6000);

    // a quote of the next day starts it afresh
    QVERIFY(series.applyQuote(
        quoteAt(QStringLiteral("09:30:10"), 10.40, 2000, 20800, Today.addDays(1)), QDate()));
    QCOMPARE(series.date(), Today.addDays(1));
    QCOMPARE(series.prevClose(), 10.66);
    QCOMPARE(series.rows().size(), 1);
    QCOMPARE(series.rows().at(0).volume, 0.0);
}

void ChartSeriesTest::staleQuotesChangeNoMinute_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<double>("volume");
    QTest::addColumn<QDate>("day");
    QTest::newRow("less traded than counted") << QStringLiteral("09:32:00") << 3999.0 << Today;
    QTest::newRow("an earlier minute") << QStringLiteral("09:30:30") << 4500.0 << Today;
    QTest::newRow("yesterday") << QStringLiteral("14:59:00") << 9000.0 << Today.addDays(-1);
    QTest::newRow("nothing new") << QStringLiteral("09:31:50") << 4000.0 << Today;
}

void ChartSeriesTest::staleQuotesChangeNoMinute()
{
    QFETCH(QString, time);
    QFETCH(double, volume);
    QFETCH(QDate, day);
    MinuteSeries series;
    series.setHistory(morning());
    QVERIFY(!series.applyQuote(quoteAt(time, 10.60, volume, volume * 10.6, day), QDate()));
    QCOMPARE(series.rows().size(), 2);
    QCOMPARE(series.rows().at(1).volume, 3000.0);
    QCOMPARE(series.rows().at(1).price, 10.60);
}

void ChartSeriesTest::minutesFromQuotesAlone()
{
    // a service without minutes: the first quote gives the day, the previous close and a
    // first point; what was traded before it is in the average but in no minute's volume
    MinuteSeries series;
    QVERIFY(
        series.applyQuote(quoteAt(QStringLiteral("10:15:20"), 10.60, 800000, 8400000), QDate()));
    QCOMPARE(series.date(), Today);
    QCOMPARE(series.prevClose(), 10.66);
    QCOMPARE(series.rows().size(), 1);
    QCOMPARE(series.rows().at(0).time, QTime(10, 15));
    QCOMPARE(series.rows().at(0).volume, 0.0);
    QCOMPARE(series.averagePrices().at(0), 8400000.0 / 800000);

    QVERIFY(
        series.applyQuote(quoteAt(QStringLiteral("10:16:02"), 10.70, 801000, 8410700), QDate()));
    QCOMPARE(series.rows().size(), 2);
    QCOMPARE(series.rows().at(1).volume, 1000.0);
    QCOMPARE(series.averagePrices().at(1), 8410700.0 / 801000);
}

void ChartSeriesTest::sessionOrAroundTheClock_data()
{
    QTest::addColumn<QVector<MinuteBar>>("history");
    QTest::addColumn<QString>("quoteTime");
    QTest::addColumn<bool>("aroundTheClock");
    QTest::addColumn<QTime>("lastRow");

    const QVector<MinuteBar> session{MinuteBar{QTime(9, 30), 10.5, 1000, 10500}};
    QTest::newRow("in the session")
        << session << QStringLiteral("10:00:00") << false << QTime(10, 0);
    QTest::newRow("last trades of the morning, reported late")
        << session << QStringLiteral("11:31:00") << false << QTime(11, 29);
    QTest::newRow("last trades of the day, reported late")
        << session << QStringLiteral("15:02:00") << false << QTime(14, 59);
    QTest::newRow("trades at night")
        << session << QStringLiteral("20:10:00") << true << QTime(20, 10);
    QTest::newRow("trades over lunch")
        << session << QStringLiteral("12:15:00") << true << QTime(12, 15);
    QTest::newRow("reported minutes at night")
        << QVector<MinuteBar>{MinuteBar{QTime(0, 0), 10.5, 1000, 10500},
                              MinuteBar{QTime(3, 1), 10.6, 100, 1060}}
        << QStringLiteral("03:01:30") << true << QTime(3, 1);
}

void ChartSeriesTest::sessionOrAroundTheClock()
{
    QFETCH(QVector<MinuteBar>, history);
    QFETCH(QString, quoteTime);
    QFETCH(bool, aroundTheClock);
    QFETCH(QTime, lastRow);
    MinuteHistory minutes = morning();
    minutes.rows = history;
    MinuteSeries series;
    series.setHistory(minutes);
    double volume = 0;
    for (const MinuteBar &row : history)
        volume += row.volume;
    QVERIFY(series.applyQuote(quoteAt(quoteTime, 10.61, volume + 500, 30000), QDate()));
    QCOMPARE(series.aroundTheClock(), aroundTheClock);
    QCOMPARE(series.slotCount(), aroundTheClock ? 1440 : 240);
    QCOMPARE(series.rows().constLast().time, lastRow);
}

void ChartSeriesTest::sessionSlots_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QTime>("slotTime");
    QTest::newRow("before the open") << QTime(9, 25) << 0 << QTime(9, 30);
    QTest::newRow("the open") << QTime(9, 30) << 0 << QTime(9, 30);
    QTest::newRow("last of the morning") << QTime(11, 29) << 119 << QTime(11, 29);
    QTest::newRow("lunch") << QTime(12, 0) << 119 << QTime(11, 29);
    QTest::newRow("afternoon open") << QTime(13, 0) << 120 << QTime(13, 0);
    QTest::newRow("last of the day") << QTime(14, 59) << 239 << QTime(14, 59);
    QTest::newRow("after the close") << QTime(15, 0) << 239 << QTime(14, 59);
}

void ChartSeriesTest::sessionSlots()
{
    QFETCH(QTime, time);
    QFETCH(int, slot);
    QFETCH(QTime, slotTime);
    MinuteSeries series;
    series.setHistory(morning());
    QCOMPARE(series.slotOf(time), slot);
    QCOMPARE(series.timeOfSlot(slot), slotTime);
}

QTEST_GUILESS_MAIN(ChartSeriesTest)
#include "tst_chart_series.moc"
