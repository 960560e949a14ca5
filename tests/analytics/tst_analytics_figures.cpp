// The review figures, the curve and the monthly results worked out from small series.
#include "RowsText.h"

#include "analytics/MonthlyResults.h"
#include "analytics/ReviewFigures.h"

#include <QTest>

using namespace yanlan;

namespace {

// "2026-01-05 100000 4000": a day, its Assets and its benchmark ("-" for none).
QVector<DailyValue> daysOf(const QStringList &spec, double capital)
{
    QVector<DailyValue> days;
    for (const QString &line : spec) {
        const QStringList parts = line.split(QLatin1Char(' '));
        DailyValue day;
        day.day = QDate::fromString(parts.at(0), Qt::ISODate);
        day.assets = parts.at(1).toDouble();
        day.cash = day.assets;
        day.capital = capital;
        if (parts.at(2) != QLatin1String("-"))
            day.benchmark = parts.at(2).toDouble();
        if (parts.size() > 3) // the value at the previous trading day's close
            day.dayStart = parts.at(3).toDouble();
        days.append(day);
    }
    return days;
}

// "B 2026-01-05 10000" a buy of that amount; "S 2026-01-20 4400 400" a sale with its 收益.
QVector<HistoryRow> tradesOf(const QStringList &spec)
{
    QVector<HistoryRow> trades;
    for (const QString &line : spec) {
        const QStringList parts = line.split(QLatin1Char(' '));
        HistoryRow row;
        row.side = parts.at(0) == QLatin1String("B") ? TradeSide::Buy : TradeSide::Sell;
        row.date = QDate::fromString(parts.at(1), Qt::ISODate);
        row.time = QTime(10, 0);
        row.je = parts.at(2).toDouble();
        if (row.side == TradeSide::Sell)
            row.sy = parts.at(3).toDouble();
        trades.append(row);
    }
    return trades;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

// The figures in the order the tab shows them, as their fields show them.
QStringList textsOf(const ReviewFigures &f)
{
    return {figureText(f.cumulativeReturn), figureText(f.annualisedReturn),
            figureText(f.benchmarkReturn),  figureText(f.excessReturn),
            figureText(f.maxDrawdown),      dateText(f.drawdownPeak),
            dateText(f.drawdownTrough),     figureText(f.dayProfit),
            figureText(f.dayProfitRate),    figureText(f.winRate),
            figureText(f.profitLossRatio),  QString::number(f.buyCount),
            QString::number(f.sellCount)};
}

const QStringList WorkedExample{"2026-01-05 100000 4000", "2026-01-06 104000 4040",
                                "2026-01-07 97500 3960", "2026-02-09 106000 4100"};

} // namespace

class TestAnalyticsFigures : public QObject
{
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void curve_data();
    void curve();
    void monthly();
    void monthlyGrid();
};

void TestAnalyticsFigures::figures_data()
{
    QTest::addColumn<double>("capital");
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QStringList>("trades");
    QTest::addColumn<QString>("today");
    // 累计, 年化, 基准, 超额, 最大回撤, peak, trough, 当日盈亏, its %, 胜率, 盈亏比, buys, sells
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("worked example")
        << 100000.0 << WorkedExample << QStringList() << "2026-02-09"
        << QStringList{"6.00", "83.61", "2.50", "3.50", "6.25", "2026-01-06", "2026-01-07",
                       "",     "",      "",     "",     "0",    "0"};
    // 02-09 against 02-06's close, whenever the last record before it was made
    QTest::newRow("worked example with the day's start")
        << 100000.0
        << QStringList{"2026-01-05 100000 4000", "2026-01-06 104000 4040", "2026-01-07 97500 3960",
                       "2026-02-09 106000 4100 105200"}
        << QStringList() << "2026-02-09"
        << QStringList{"6.00",   "83.61", "2.50", "3.50", "6.25", "2026-01-06", "2026-01-07",
                       "800.00", "0.76",  "",     "",     "0",    "0"};
    QTest::newRow("a Monday against the weekend's record")
        << 100000.0 << QStringList{"2026-03-07 100000 -", "2026-03-09 101000 -"} << QStringList()
        << "2026-03-09"
        << QStringList{"1.00", "", "", "", "0.00", "", "", "1000.00", "1.00", "", "", "0", "0"};
    QTest::newRow("a Monday against Thursday's record: no day's profit")
        << 100000.0 << QStringList{"2026-03-05 100000 -", "2026-03-09 101000 -"} << QStringList()
        << "2026-03-09"
        << QStringList{"1.00", "", "", "", "0.00", "", "", "", "", "", "", "0", "0"};
    QTest::newRow("one day") << 100000.0 << QStringList{"2026-03-02 102000 3900"} << QStringList()
                             << "2026-03-02"
                             << QStringList{"2.00", "", "0.00", "2.00", "0.00", "", "",
                                            "",     "", "",     "",     "0",    "0"};
    QTest::newRow("flat over forty days")
        << 100000.0
        << QStringList{"2026-03-02 100000 3900", "2026-03-20 100000 3900", "2026-04-11 100000 3900"}
        << QStringList() << "2026-04-11"
        << QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "", "", "", "", "", "", "0", "0"};
    QTest::newRow("no benchmark on any day")
        << 100000.0 << QStringList{"2026-03-02 100000 -", "2026-03-03 101000 -"} << QStringList()
        << "2026-03-03"
        << QStringList{"1.00", "", "", "", "0.00", "", "", "1000.00", "1.00", "", "", "0", "0"};
    QTest::newRow("benchmark only on some days: from the first that has one")
        << 100000.0
        << QStringList{"2026-03-02 100000 -", "2026-03-03 99000 4000", "2026-03-04 99500 -",
                       "2026-03-05 101000 3800"}
        << QStringList() << "2026-03-05"
        << QStringList{"1.00",    "",     "-5.00", "6.00", "1.00", "2026-03-02", "2026-03-03",
                       "1500.00", "1.51", "",      "",     "0",    "0"};
    QTest::newRow("loss-only account")
        << 100000.0 << QStringList{"2026-01-02 100000 4000", "2026-02-11 90000 4000"}
        << QStringList{"B 2026-01-02 20000", "S 2026-01-20 5000 -100", "S 2026-02-10 4000 -300"}
        << "2026-02-11"
        << QStringList{"-10.00", "-61.76", "0.00", "-10.00", "10.00", "2026-01-02", "2026-02-11",
                       "",       "",       "0.00", "",       "1",     "2"};
    QTest::newRow("wins, losses and an even sale")
        << 100000.0 << QStringList{"2026-01-02 100000 4000"}
        << QStringList{"B 2026-01-02 1",     "B 2026-01-02 1",     "B 2026-01-02 1",
                       "S 2026-01-03 1 300", "S 2026-01-04 1 100", "S 2026-01-05 1 -200",
                       "S 2026-01-06 1 0"}
        << "2026-01-02" << QStringList{"0.00", "", "0.00",  "0.00", "0.00", "", "",
                                       "",     "", "50.00", "1.00", "3",    "4"};
    QTest::newRow("wins only: no ratio")
        << 100000.0 << QStringList() << QStringList{"S 2026-01-03 1 300", "S 2026-01-04 1 0.01"}
        << "2026-01-04" << QStringList{"", "", "", "", "", "", "", "", "", "100.00", "", "0", "2"};
    QTest::newRow("today not recorded: no day's profit")
        << 100000.0 << WorkedExample << QStringList() << "2026-02-10"
        << QStringList{"6.00", "83.61", "2.50", "3.50", "6.25", "2026-01-06", "2026-01-07",
                       "",     "",      "",     "",     "0",    "0"};
    QTest::newRow("today between recorded days: the latest earlier one counts")
        << 100000.0 << WorkedExample << QStringList() << "2026-01-07"
        << QStringList{"6.00",     "83.61", "2.50", "3.50", "6.25", "2026-01-06", "2026-01-07",
                       "-6500.00", "-6.25", "",     "",     "0",    "0"};
    QTest::newRow("29 days is too short to annualise")
        << 100000.0 << QStringList{"2026-01-01 100000 4000", "2026-01-30 101000 4000"}
        << QStringList() << "2026-01-30"
        << QStringList{"1.00", "", "0.00", "1.00", "0.00", "", "", "", "", "", "", "0", "0"};
    QTest::newRow("30 days annualise")
        << 100000.0 << QStringList{"2026-01-01 100000 4000", "2026-01-31 101000 4000"}
        << QStringList() << "2026-01-31"
        << QStringList{"1.00", "12.87", "0.00", "1.00", "0.00", "", "", "", "", "", "", "0", "0"};
    QTest::newRow("a later, deeper fall from a later peak")
        << 1000.0
        << QStringList{"2026-01-01 1000 -", "2026-01-02 900 -", "2026-01-03 2000 -",
                       "2026-01-04 1500 -", "2026-01-05 1800 -"}
        << QStringList() << "2026-01-05"
        << QStringList{"80.00",  "",      "", "", "25.00", "2026-01-03", "2026-01-04",
                       "300.00", "20.00", "", "", "0",     "0"};
    QTest::newRow("no capital: no returns")
        << 0.0 << QStringList{"2026-01-01 500 4000", "2026-03-01 600 4100"} << QStringList()
        << "2026-03-01"
        << QStringList{"", "", "2.50", "", "0.00", "", "", "", "", "", "", "0", "0"};
    QTest::newRow("half a hundredth of a percent rounds away from zero")
        << 100000.0 << QStringList{"2026-11-02 100000 4015.3", "2026-12-08 99275 3940.44"}
        << QStringList() << "2026-12-08"
        << QStringList{"-0.73", "-7.11", "-1.86", "1.14", "0.73", "2026-11-02", "2026-12-08",
                       "",      "",      "",      "",     "0",    "0"};
    QTest::newRow("nothing recorded")
        << 100000.0 << QStringList() << QStringList() << "2026-01-01"
        << QStringList{"", "", "", "", "", "", "", "", "", "", "", "0", "0"};
}

void TestAnalyticsFigures::figures()
{
    QFETCH(double, capital);
    QFETCH(QStringList, days);
    QFETCH(QStringList, trades);
    QFETCH(QString, today);
    QFETCH(QStringList, expected);

    const ReviewFigures f = computeReviewFigures(daysOf(days, capital), tradesOf(trades),
                                                 QDate::fromString(today, Qt::ISODate));
    QCOMPARE(textsOf(f), expected);
}

void TestAnalyticsFigures::curve_data()
{
    QTest::addColumn<QStringList>("days");
    QTest::addColumn<QStringList>("account");   // "0.00" texts, one a day
    QTest::addColumn<QStringList>("benchmark"); // empty on a day without one

    QTest::newRow("worked example") << WorkedExample << QStringList{"0.00", "4.00", "-2.50", "6.00"}
                                    << QStringList{"0.00", "1.00", "-1.00", "2.50"};
    QTest::newRow("benchmark starts on its first recorded day")
        << QStringList{"2026-03-02 99000 -", "2026-03-03 99000 4000", "2026-03-04 101000 -",
                       "2026-03-05 101000 4200"}
        << QStringList{"-1.00", "-1.00", "1.00", "1.00"} << QStringList{"", "0.00", "", "5.00"};
}

void TestAnalyticsFigures::curve()
{
    QFETCH(QStringList, days);
    QFETCH(QStringList, account);
    QFETCH(QStringList, benchmark);

    const QVector<ReturnPoint> points = returnSeries(daysOf(days, 100000));
    QCOMPARE(points.size(), days.size());
    QStringList accountTexts;
    QStringList benchmarkTexts;
    for (qsizetype i = 0; i < points.size(); ++i) {
        QCOMPARE(dateText(points.at(i).day), days.at(i).left(10));
        accountTexts << figureText(points.at(i).account);
        benchmarkTexts << figureText(points.at(i).benchmark);
    }
    QCOMPARE(accountTexts, account);
    QCOMPARE(benchmarkTexts, benchmark);
}

void TestAnalyticsFigures::monthly()
{
    const QVector<HistoryRow> trades =
        tradesOf({"B 2026-01-05 10000", "B 2026-01-30 2000.5", "S 2026-01-31 4400 400",
                  "S 2026-02-01 3000 -250.25", "B 2026-03-15 100", "S 2026-03-16 700 0.1",
                  "S 2026-03-17 800 -0.2", "B 2025-12-31 1"});
    const QVector<MonthResult> months = monthlyResults(trades);

    QStringList rows;
    for (const MonthResult &m : months)
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(m.month)
                    .arg(m.buys)
                    .arg(m.sells)
                    .arg(m.bought)
                    .arg(m.sold)
                    .arg(m.realised);
    QCOMPARE(rows, (QStringList{"2025-12 1 0 1 0 0", "2026-01 2 1 12000.5 4400 400",
                                "2026-02 0 1 0 3000 -250.25", "2026-03 1 2 100 1500 -0.1"}));
}

void TestAnalyticsFigures::monthlyGrid()
{
    MonthlyModel model;
    model.setRows(monthlyResults(tradesOf(
        {"B 2026-01-05 10000", "S 2026-01-31 4400 400.004", "S 2026-02-01 3000.125 -250.25"})));
    QCOMPARE(model.captions(),
             (QStringList{"月份", "买入次数", "卖出次数", "买入金额", "卖出金额", "已实现收益"}));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(test::rowsAsText(model),
             (QStringList{"2026-01|1|1|10000.00|4400.00|400.00", "2026-02|0|1|0.00|3000.13|-250.25",
                          "合计|1|2|10000.00|7400.13|149.75"}));
    QVERIFY(model.data(model.index(2, 0), gridrole::Footer).toBool());
    QCOMPARE(model.data(model.index(0, MonthlyModel::Sold), gridrole::NumberFormat).toString(),
             QStringLiteral("0.00"));
}

QTEST_APPLESS_MAIN(TestAnalyticsFigures)
#include "tst_analytics_figures.moc"
