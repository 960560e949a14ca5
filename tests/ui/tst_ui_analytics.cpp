// The 收益分析 tab of an account page, offscreen, over a ledger seeded with the worked example
// of the review figures: the figures, the curve, the day under the mouse and the monthly
// results with their export read back.
#include "HistoryReplies.h"
#include "RecordingPrompter.h"
#include "RowsText.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"
#include "UiFixture.h"

#include "ui/AccountPage.h"
#include "ui/AnalyticsTab.h"
#include "ui/AppContext.h"
#include "ui/MainWindow.h"
#include "ui/ReportGridView.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// Account 1 after the worked example: capital 100000, four recorded days, one buy and two
// sales, nothing held, 106000 in cash; today is the last recorded day.
struct ReviewFixture
{
    TestLedger ledger;
    TestQuoteServer server;
    RecordingPrompter prompter;
    FixedClock clock{QDate(2026, 2, 9)};
    ScriptedChooser chooser;
    AppContext context;
    std::unique_ptr<MainWindow> window;

    ReviewFixture()
    {
        const char *const days[] = {"'2026-01-05',100000,4000", "'2026-01-06',104000,4040",
                                    "'2026-01-07',97500,3960", "'2026-02-09',1,1"};
        for (const char *day : days)
            ledger.exec(QStringLiteral("INSERT INTO tDaily (Code,Capital,Day,Assets,Benchmark) "
                                       "VALUES (1,100000,%1)")
                            .arg(QLatin1String(day)));
        ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 1000, 10, 0,
                        QStringLiteral("2026-01-05 10:00:00"));
        ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 2, 400, 11, 10,
                        QStringLiteral("2026-01-06 10:00:00"));
        ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 2, 600, 9.75, 10,
                        QStringLiteral("2026-02-09 10:00:00"));
        ledger.exec(QStringLiteral("UPDATE tAccount SET YE=106000,Init=100000 WHERE Code=1"));
        // opening the page values the account and rewrites today's row with the benchmark
        server.setQuote(QStringLiteral("sh000300"),
                        quoteReply(QStringLiteral("sh000300"),
                                   {QStringLiteral("沪深300"), QStringLiteral("4090"),
                                    QStringLiteral("4080"), QStringLiteral("4100")}));
        context.ledger = &ledger.ledger();
        context.quoteSettings.host = server.host();
        context.quoteSettings.timeoutSeconds = 2;
        context.prompter = &prompter;
        context.clock = &clock;
        context.fileChooser = &chooser;
        window = std::make_unique<MainWindow>(context);
        window->show();
        // the page fills once the window has painted
        if (!QTest::qWaitFor([this] { return window->firstPageOpened(); }))
            qFatal("the first account page was not opened");
    }

    template <typename T> T *find(const QString &name)
    {
        T *w = window->findChild<T *>(name);
        if (!w)
            qFatal("no widget %s", qPrintable(name));
        return w;
    }

    AnalyticsTab *openReview()
    {
        auto *tabs = find<QTabWidget>(QStringLiteral("pg_DX"));
        tabs->setCurrentIndex(2);
        return qobject_cast<AnalyticsTab *>(tabs->currentWidget());
    }

    // Each figure field of the tab by its accessible name.
    QMap<QString, QString> figures(AnalyticsTab *tab)
    {
        QMap<QString, QString> out;
        for (QLineEdit *field : tab->findChildren<QLineEdit *>())
            out.insert(field->accessibleName(), field->text());
        return out;
    }
};

QStringList pointsOf(const QLineSeries *series)
{
    QStringList out;
    for (const QPointF &p : series->points())
        out << QDateTime::fromMSecsSinceEpoch(qint64(p.x())).date().toString(Qt::ISODate) +
                   QLatin1Char(' ') + QString::number(p.y(), 'f', 2);
    return out;
}

QJsonObject dumpWorkbook(const QString &path)
{
    const QString script = QFINDTESTDATA("../reports/xls_dump.py");
    if (script.isEmpty())
        return {};
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {script, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

class TestAnalyticsTab : public QObject
{
    Q_OBJECT
private slots:
    void figuresOfTheWorkedExample();
    void curveAgainstTheBenchmark();
    void dayUnderTheMouse();
    void monthlyResultsAndTheirExport();
    void filledAgainWhenShown();
    void dayLabelsNeverRepeat_data();
    void dayLabelsNeverRepeat();
    void pastDaysAreClosedFromTheHistoryOnceTheWindowIsUp();
};

void TestAnalyticsTab::figuresOfTheWorkedExample()
{
    ReviewFixture f;
    auto *tab = f.openReview();
    QVERIFY(tab);
    QCOMPARE(f.prompter.informed, QStringList());
    QCOMPARE(f.find<QTabWidget>(QStringLiteral("pg_DX"))->tabText(2), QStringLiteral("收益分析"));

    const QMap<QString, QString> expected{
        {"累计收益率", "6.00"}, {"年化收益率", "83.61"}, {"基准收益率", "2.50"},
        {"超额收益", "3.50"},   {"最大回撤", "6.25"},    {"回撤区间", "2026-01-06 → 2026-01-07"},
        {"当日盈亏", ""},       {"当日盈亏率", ""},      {"胜率", "50.00"},
        {"盈亏比", "2.67"},     {"买入次数", "1"},       {"卖出次数", "2"}};
    QCOMPARE(f.figures(tab), expected);
    for (QLineEdit *field : tab->findChildren<QLineEdit *>())
        QVERIFY2(field->isReadOnly(), qPrintable(field->accessibleName()));
    // everything fits the page of the fixed-size window: nothing is cut off at the right
    QApplication::processEvents();
    QVERIFY2(tab->minimumSizeHint().width() <= tab->width(),
             qPrintable(
                 QStringLiteral("%1 > %2").arg(tab->minimumSizeHint().width()).arg(tab->width())));
}

void TestAnalyticsTab::curveAgainstTheBenchmark()
{
    ReviewFixture f;
    auto *tab = f.openReview();
    const QList<QAbstractSeries *> series = tab->chart()->series();
    QCOMPARE(series.size(), 2);
    const auto *benchmark = qobject_cast<QLineSeries *>(series.at(0));
    const auto *account = qobject_cast<QLineSeries *>(series.at(1));
    QCOMPARE(pointsOf(account), (QStringList{"2026-01-05 0.00", "2026-01-06 4.00",
                                             "2026-01-07 -2.50", "2026-02-09 6.00"}));
    QCOMPARE(pointsOf(benchmark), (QStringList{"2026-01-05 0.00", "2026-01-06 1.00",
                                               "2026-01-07 -1.00", "2026-02-09 2.50"}));
    QCOMPARE(account->pen().color(), QColor(0xd0, 0x00, 0x00));
    QCOMPARE(benchmark->pen().color(), QColor(0x80, 0x80, 0x80));
}

void TestAnalyticsTab::dayUnderTheMouse()
{
    ReviewFixture f;
    auto *tab = f.openReview();
    QApplication::processEvents();
    QChartView *view = tab->chartView();
    auto *account = qobject_cast<QLineSeries *>(tab->chart()->series().at(1));
    const QDateTime day(QDate(2026, 1, 6), QTime(0, 0));
    const QPointF inChart =
        tab->chart()->mapToPosition(QPointF(double(day.toMSecsSinceEpoch()), 4.0), account);
    // a little beside the point still picks its day
    const QPoint at = view->mapFromScene(tab->chart()->mapToScene(inChart)) + QPoint(2, 20);
    QTest::mouseMove(view->viewport(), at);
    QCOMPARE(tab->hoverText(), QStringLiteral("2026-01-06  账户 4.00%  沪深300 1.00%"));

    // outside the plot the line says what the curves are
    QTest::mouseMove(view->viewport(), QPoint(1, 1));
    QVERIFY(tab->hoverText().startsWith(QStringLiteral("红线")));
}

void TestAnalyticsTab::monthlyResultsAndTheirExport()
{
    ReviewFixture f;
    auto *tab = f.openReview();
    auto *grid = f.find<QTableView>(QStringLiteral("gd_DXMonth"));
    QStringList shown = test::rowsAsText(*grid->model());
    QStringList footer;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        footer << tab->footer()->cell(c)->text();
    shown << footer.join(QLatin1Char('|'));
    QCOMPARE(shown,
             (QStringList{"2026-01|1|1|10000.00|4400.00|400.00", "2026-02|0|1|0.00|5850.00|-150.00",
                          "合计|1|2|10000.00|10250.00|250.00"}));
    // every column in sight: no column runs past the grid's right edge
    QApplication::processEvents();
    QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(grid->horizontalHeader()->length())
                            .arg(grid->viewport()->width())));

    QTemporaryDir dir;
    f.chooser.answer = dir.filePath(QStringLiteral("review"));
    f.find<QPushButton>(QStringLiteral("btn_DXSY_DC"))->click();
    // the name of the account, without the mark the navigation shows on its button
    QCOMPARE(f.chooser.suggestions, QStringList{QStringLiteral("短线试验_收益分析_20260209")});
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("导出完成!")});

    const QJsonObject workbook = dumpWorkbook(dir.filePath(QStringLiteral("review.xls")));
    QCOMPARE(workbook.value("problems").toArray(), QJsonArray());
    const QJsonObject sheet = workbook.value("sheets").toArray().at(0).toObject();
    QCOMPARE(sheet.value("name").toString(), QStringLiteral("收益分析"));
    QStringList read;
    for (const QJsonValue row : sheet.value("rows").toArray()) {
        QStringList cells;
        for (const QJsonValue cell : row.toArray()) {
            const QJsonArray c = cell.toArray();
            cells << (c.at(1).isDouble() ? QString::number(c.at(1).toDouble(), 'f', 2) +
                                               QLatin1Char('/') + c.at(2).toString()
                                         : c.at(1).toString());
        }
        read << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(read, (QStringList{"月份|买入次数|卖出次数|买入金额|卖出金额|已实现收益",
                                "2026-01|1.00/0|1.00/0|10000.00/0.00|4400.00/0.00|400.00/0.00",
                                "2026-02|0.00/0|1.00/0|0.00/0.00|5850.00/0.00|-150.00/0.00",
                                "合计|1.00/0|2.00/0|10000.00/0.00|10250.00/0.00|250.00/0.00"}));
}

void TestAnalyticsTab::filledAgainWhenShown()
{
    ReviewFixture f;
    auto *tab = f.openReview();
    QCOMPARE(f.figures(tab).value("累计收益率"), QStringLiteral("6.00"));

    // a later day recorded while another tab is shown
    auto *tabs = f.find<QTabWidget>(QStringLiteral("pg_DX"));
    tabs->setCurrentIndex(0);
    f.ledger.exec(QStringLiteral("INSERT INTO tDaily (Code,Capital,Day,Assets,Benchmark) VALUES "
                                 "(1,100000,'2026-02-10',110000,4000)"));
    tabs->setCurrentIndex(2);
    QCOMPARE(f.figures(tab).value("累计收益率"), QStringLiteral("10.00"));
    QCOMPARE(tab->review().curve.size(), 5);
}

void TestAnalyticsTab::dayLabelsNeverRepeat_data()
{
    QTest::addColumn<QString>("keepFrom");
    QTest::newRow("one day") << QStringLiteral("2026-02-09");
    QTest::newRow("whole record") << QStringLiteral("2026-01-01");
}

// The day axis's labels, as the chart spaces them evenly over its range, name each day once.
void TestAnalyticsTab::dayLabelsNeverRepeat()
{
    QFETCH(QString, keepFrom);
    ReviewFixture f;
    f.ledger.exec(QStringLiteral("DELETE FROM tDaily WHERE Day<'%1'").arg(keepFrom));
    auto *tab = f.openReview();
    const QList<QAbstractAxis *> axes = tab->chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    const auto *axis = qobject_cast<QDateTimeAxis *>(axes.constFirst());
    QVERIFY(axis);
    const int ticks = axis->tickCount();
    QVERIFY(ticks >= 2);
    const qint64 from = axis->min().toMSecsSinceEpoch();
    const qint64 to = axis->max().toMSecsSinceEpoch();
    QStringList labels;
    for (int i = 0; i < ticks; ++i)
        labels << QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (ticks - 1))
                      .toString(axis->format());
    QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), labels.size());
}

// The program ran on Friday the 27th (a snapshot taken when the page was opened) and not on
// Monday the 30th. Once the window is up, both days are written at their close from the quote
// service's daily history: 1000 平安银行 at 10.20 and 10.50 beside 90000 of cash.
void TestAnalyticsTab::pastDaysAreClosedFromTheHistoryOnceTheWindowIsUp()
{
    Fixture f; // today is Tuesday 2026-03-31
    f.ledger.addTrade(1, "sz000001", "平安银行", 1, 1000, 10.00, 0, "2026-03-27 10:00:00");
    f.ledger.exec("UPDATE tAccount SET YE=90000 WHERE Code=1");
    f.ledger.exec("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',1000,10)");
    f.ledger.exec("INSERT INTO tDaily (Code,Day,Assets,Cash,MarketValue,Capital,Benchmark) VALUES "
                  "(1,'2026-03-27',100004.92,90000,10004.92,100000,3990.5)");
    auto bar = [](const char *day, double close) {
        DailyBar b;
        b.day = QDate::fromString(QString::fromLatin1(day), Qt::ISODate);
        b.open = b.high = b.low = b.close = close;
        b.volume = 100;
        b.turnover = close * 100;
        return b;
    };
    // the first day recorded is four days back: ten more are asked for, for the day before it
    f.server.setReply(dailyTarget("sh000300", 14), 200,
                      dailyHistoryJson("sh000300", "沪深300",
                                       {bar("2026-03-26", 3900), bar("2026-03-27", 4000),
                                        bar("2026-03-30", 4040)}));
    f.server.setReply(dailyTarget("sz000001", 14), 200,
                      dailyHistoryJson("sz000001", "平安银行",
                                       {bar("2026-03-27", 10.20), bar("2026-03-30", 10.50)}));
    f.show();
    QTRY_COMPARE(f.ledger.scalar("SELECT COUNT(*) FROM tDayClose WHERE Code=1 AND Closed=1"),
                 QStringLiteral("2"));
    QCOMPARE(
        f.ledger.scalar("SELECT group_concat(Day||' '||Assets||' '||Benchmark,'|') FROM "
                        "(SELECT * FROM tDaily WHERE Code=1 AND Day<'2026-03-31' ORDER BY Day)"),
        QStringLiteral("2026-03-27 100200 4000|2026-03-30 100500 4040"));
    QCOMPARE(f.ledger.scalar("SELECT BenchmarkPrev FROM tDayClose WHERE Code=1 AND "
                             "Day='2026-03-27'"),
             QStringLiteral("3900"));
    QVERIFY(f.prompter.all.isEmpty());
}

QTEST_MAIN(TestAnalyticsTab)
#include "tst_ui_analytics.moc"
