// The chart window: opened from the trade tabs, the holdings and by code, read with the
// keyboard, zoomed and panned within its bars, fed by quotes, and against a service that
// keeps no history. A real quote server on loopback answers.
#include "HistoryReplies.h"
#include "UiFixture.h"

#include "ui/ChartWindow.h"
#include "ui/ChartWindows.h"
#include "ui/KLineChart.h"
#include "ui/MinuteChart.h"
#include "ui/WatchlistPage.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace yanlan;
using namespace yanlan::test;

namespace {

const QString Code = QStringLiteral("sh600000");
const QDate Today(2026, 3, 31);

QString quoteOfToday(const QTime &time, double price, double high, double volume, double turnover)
{
    return chartQuoteReply(Code, QStringLiteral("浦发银行"), 8.00, 8.00, price, high, 7.95, volume,
                           turnover, QDateTime(Today, time));
}

StockQuote parsedQuoteOfToday(const QTime &time, double price, double volume, double turnover)
{
    return parseQuote(quoteOfToday(time, price, std::max(8.30, price), volume, turnover));
}

// Three finished days, the last closing at today's previous close.
QVector<DailyBar> threeDays()
{
    return {DailyBar{QDate(2026, 3, 26), 7.80, 8.00, 7.70, 7.95, 1234500, 9700000.00},
            DailyBar{QDate(2026, 3, 27), 7.95, 7.98, 7.85, 7.90, 200050, 1580395.00},
            DailyBar{QDate(2026, 3, 30), 7.92, 8.25, 7.90, 8.00, 345678, 2765432.10}};
}

QVector<MinuteBar> firstMinutes()
{
    return {MinuteBar{QTime(9, 30), 8.05, 400000, 3220000},
            MinuteBar{QTime(9, 31), 8.10, 100000, 810000}};
}

// Remembers the region of the last paint of the widget it watches.
class PaintWatcher : public QObject
{
public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = static_cast<QPaintEvent *>(event)->region();
            ++paints;
        }
        return false;
    }
};

// A mouse event straight to the widget, with the buttons held as given.
void mouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &rect : region)
        sum += qint64(rect.width()) * rect.height();
    return sum;
}

} // namespace

class TestCharts : public QObject
{
    Q_OBJECT

private slots:
    void opensFromTheTradeTabs_data();
    void opensFromTheTradeTabs();
    void chartButtonWithoutASecurity();
    void opensFromTheHoldingsMenu();
    void opensFromTheWatchlist();
    void opensByCode_data();
    void opensByCode();
    void readoutOfABarChosenByKey_data();
    void readoutOfABarChosenByKey();
    void zoomAndPanKeepToTheBars_data();
    void zoomAndPanKeepToTheBars();
    void mouseZoomsAndPansWithinTheBars();
    void crosshairRepaintsOnlyWhereItMoves();
    void serviceWithoutHistory_data();
    void serviceWithoutHistory();
    void todayGrowsWithTheQuotes();
    void keysSwitchAndClose();
    void adjustmentKeptBetweenWindows();

private:
    // The fixture's window with sh600000's quote, history and minutes served.
    static void serve(Fixture &f, const QVector<DailyBar> &days = threeDays())
    {
        f.clock.date = Today;
        f.server.setQuote(Code, quoteOfToday(QTime(10, 30), 8.20, 8.30, 1000000, 8150000));
        f.server.setReply(dailyTarget(Code), 200,
                          dailyHistoryJson(Code, QStringLiteral("浦发银行"), days));
        f.server.setReply(minuteTarget(Code), 200,
                          minuteHistoryJson(Code, Today, 8.00, firstMinutes()));
    }

    static ChartWindow *loaded(ChartWindow *window)
    {
        if (window && !QTest::qWaitFor([window] { return window->isLoaded(); }, 5000))
            qFatal("the chart window did not load");
        return window;
    }
};

void TestCharts::opensFromTheTradeTabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("button");
    QTest::newRow("buy") << 0 << QStringLiteral("edt_DXCode") << QStringLiteral("btn_DXZS");
    QTest::newRow("sell") << 1 << QStringLiteral("edt_DXCode2") << QStringLiteral("btn_DXZS2");
}

void TestCharts::opensFromTheTradeTabs()
{
    QFETCH(int, tab);
    QFETCH(QString, field);
    QFETCH(QString, button);
    Fixture f;
    serve(f);
    f.show();
    f.find<QTabWidget>(QStringLiteral("pg_DXJY"))->setCurrentIndex(tab);
    f.enterCode(field, QStringLiteral("600000"));
    f.server.clearLog();

    QPushButton *chartButton = f.find<QPushButton>(button);
    QCOMPARE(chartButton->text(), QStringLiteral("走 势"));
    QCOMPARE(chartButton->accessibleName(), QStringLiteral("走 势"));
    QTest::mouseClick(chartButton, Qt::LeftButton);
    ChartWindow *window = loaded(f.window->charts()->window(Code));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("行情图 — 600000 浦发银行"));
    QCOMPARE(window->tabs()->tabText(ChartWindow::MinuteView), QStringLiteral("分时"));
    QCOMPARE(window->tabs()->tabText(ChartWindow::DailyView), QStringLiteral("日K"));
    QCOMPARE(window->tabs()->currentIndex(), ChartWindow::DailyView);
    QVERIFY(window->dailyChart()->message().isEmpty());
    // the security shown was not looked up again
    QVERIFY(!f.server.requestedTargets().contains(QStringLiteral("/list=sz600000")));
    QVERIFY(f.prompter.informed.isEmpty());

    // again: the same window comes to the front, nothing is read again
    f.server.clearLog();
    QTest::mouseClick(chartButton, Qt::LeftButton);
    QCOMPARE(f.window->charts()->windows(), QList<ChartWindow *>{window});
    QCOMPARE(f.server.requestCount(), 0);
}

void TestCharts::chartButtonWithoutASecurity()
{
    Fixture f;
    serve(f);
    f.show();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_DXZS")), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("对不起,请先输入证券代码!")});
    QVERIFY(f.window->charts()->windows().isEmpty());

    // a code typed but not found shows nothing, so there is nothing to chart either
    f.prompter.clear();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("999999"));
    f.prompter.clear();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_DXZS")), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("对不起,请先输入证券代码!")});
    QVERIFY(f.window->charts()->windows().isEmpty());
}

void TestCharts::opensFromTheHoldingsMenu()
{
    Fixture f;
    serve(f);
    f.ledger.addTrade(1, Code, QStringLiteral("浦发银行"), 1, 1000, 8, 0,
                      QStringLiteral("2026-03-02 10:00:00"));
    f.ledger.exec(
        QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sh600000',1000,8)"));
    f.show();
    auto *view = f.find<QTableView>(QStringLiteral("gd_CG"));
    QCOMPARE(view->model()->rowCount(), 1);

    QStringList offered;
    QTimer::singleShot(0, [&offered] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *action : menu->actions())
            offered << action->text();
        menu->actions().constFirst()->trigger();
        menu->close();
    });
    // a right click on the row
    const QPoint row = view->visualRect(view->model()->index(0, 1)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, row, view->viewport()->mapToGlobal(row));
    QApplication::sendEvent(view->viewport(), &click);
    QCOMPARE(offered, QStringList{QStringLiteral("查看走势")});
    ChartWindow *window = loaded(f.window->charts()->window(Code));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("行情图 — 600000 浦发银行"));
    QVERIFY(f.prompter.informed.isEmpty());
}

// A double-click on a 自选股 row opens that row's chart; the window follows the program's feed
// while it is open and leaves it when it closes.
void TestCharts::opensFromTheWatchlist()
{
    Fixture f;
    serve(f);
    f.show();
    f.window->openWatchlist();
    auto *field = f.find<QLineEdit>(QStringLiteral("edt_WatchAdd"));
    for (const char *code : {"000001", "600000"}) {
        field->setText(QString::fromLatin1(code));
        QTest::keyClick(field, Qt::Key_Return);
    }
    QTableView *grid = f.window->watchlistPage()->view();
    const QModelIndex row = grid->model()->index(1, 1);
    QVERIFY(grid->visualRect(row).isValid());
    // a double-click is a click and a second press within the double-click time
    const QPoint at = grid->visualRect(row).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QPointer<ChartWindow> window = loaded(f.window->charts()->window(Code));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("行情图 — 600000 浦发银行"));
    QCOMPARE(f.window->charts()->windows().size(), 1);

    // today's bar moves with the feed's next cycle
    f.server.setQuote(Code, quoteOfToday(QTime(10, 31, 30), 8.40, 8.40, 1100000, 8990000));
    QVERIFY(f.feed->subscribedCodes().contains(Code));
    QVERIFY(f.runFeedCycle());
    QTest::keyClick(window->dailyChart(), Qt::Key_End);
    QVERIFY2(window->dailyChart()->readoutText().contains(QStringLiteral("收盘 8.40，")),
             qPrintable(window->dailyChart()->readoutText()));

    window->close();
    QTRY_VERIFY(window.isNull());
    f.window->openAccount(1);
    QVERIFY(!f.feed->subscribedCodes().contains(Code));
}

void TestCharts::opensByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("prefixed") << QStringLiteral("sh600000") << Code << QString();
    QTest::newRow("in capitals") << QStringLiteral(" SH600000 ") << Code << QString();
    QTest::newRow("six digits, Shanghai") << QStringLiteral("600000") << Code << QString();
    QTest::newRow("six digits, Shenzhen")
        << QStringLiteral("000001") << QStringLiteral("sz000001") << QString();
    QTest::newRow("unknown") << QStringLiteral("999999") << QString()
                             << QStringLiteral("股票代码没有被发现，请检查股票代码!");
    QTest::newRow("not a code") << QStringLiteral("60000x") << QString()
                                << QStringLiteral("股票代码没有被发现，请检查股票代码!");
}

void TestCharts::opensByCode()
{
    QFETCH(QString, code);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    Fixture f;
    serve(f);
    f.show();
    ChartWindow *window = f.window->charts()->openChart(code);
    QCOMPARE(f.prompter.informed, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(window ? window->prefixedCode() : QString(), opened);
    if (!window)
        return;
    loaded(window);
    // the six digits of an open chart raise it without a lookup
    f.server.clearLog();
    QCOMPARE(f.window->charts()->openChart(opened.mid(2)), window);
    QCOMPARE(f.server.requestCount(), 0);
}

void TestCharts::readoutOfABarChosenByKey_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("readout");

    const QString today =
        QStringLiteral("日期 2026-03-31，开盘 8.00，最高 8.30，最低 7.95，收盘 8.20，涨跌幅 2.50%，"
                       "成交量(手) 10000，成交额(万) 815.00");
    const QString yesterday =
        QStringLiteral("日期 2026-03-30，开盘 7.92，最高 8.25，最低 7.90，收盘 8.00，"
                       "涨跌幅 1.27%，成交量(手) 3456，成交额(万) 276.54");
    const QString first =
        QStringLiteral("日期 2026-03-26，开盘 7.80，最高 8.00，最低 7.70，收盘 7.95，涨跌幅 --，"
                       "成交量(手) 12345，成交额(万) 970.00");
    QTest::newRow("as it opens") << QList<int>{} << today;
    QTest::newRow("← yesterday") << QList<int>{Qt::Key_Left} << yesterday;
    QTest::newRow("Home the first day") << QList<int>{Qt::Key_Home} << first;
    QTest::newRow("← past the first")
        << QList<int>{Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}
        << first;
    QTest::newRow("Home → the second day")
        << QList<int>{Qt::Key_Home, Qt::Key_Right}
        << QStringLiteral(
               "日期 2026-03-27，开盘 7.95，最高 7.98，最低 7.85，收盘 7.90，涨跌幅 -0.63%，"
               "成交量(手) 2000，成交额(万) 158.04");
    QTest::newRow("Home End today") << QList<int>{Qt::Key_Home, Qt::Key_End} << today;
    QTest::newRow("→ past today") << QList<int>{Qt::Key_Right, Qt::Key_Right} << today;
}

void TestCharts::readoutOfABarChosenByKey()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, readout);
    Fixture f;
    serve(f);
    f.show();
    ChartWindow *window = loaded(f.window->charts()->openChart(Code));
    KLineChart *chart = window->dailyChart();
    for (int key : keys)
        QTest::keyClick(chart, Qt::Key(key));
    QCOMPARE(chart->readoutText(), readout);
    // the readout is what a screen reader reads of the chart
    QCOMPARE(chart->accessibleName(), readout);
    QCOMPARE(chart->crosshairShown(), !keys.isEmpty());
}

void TestCharts::zoomAndPanKeepToTheBars_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cursor");

    // 300 finished days and today: 301 bars, the latest 120 shown
    QTest::newRow("as it opens") << QStringList{} << 181 << 120 << 300;
    QTest::newRow("↑ zooms in on the crosshair")
        << QStringList{QStringLiteral("up")} << 221 << 80 << 300;
    QTest::newRow("↑ as far as it goes")
        << QStringList(12, QStringLiteral("up")) << 291 << 10 << 300;
    QTest::newRow("↓ as far as it goes")
        << QStringList(12, QStringLiteral("down")) << 0 << 301 << 300;
    QTest::newRow("Home ↑ keeps the first bar")
        << QStringList{QStringLiteral("home"), QStringLiteral("up")} << 0 << 80 << 0;
    QTest::newRow("← off the left edge pans")
        << (QStringList{QStringLiteral("pan-100")} << QStringList(120, QStringLiteral("left")))
        << 80 << 120 << 80;
    QTest::newRow("→ off the right edge pans")
        << (QStringList{QStringLiteral("home")} << QStringList(130, QStringLiteral("right"))) << 11
        << 120 << 130;
    QTest::newRow("pan before the first bar")
        << QStringList{QStringLiteral("pan-1000")} << 0 << 120 << 119;
    QTest::newRow("pan after the last bar")
        << QStringList{QStringLiteral("home"), QStringLiteral("pan+1000")} << 181 << 120 << 181;
}

void TestCharts::zoomAndPanKeepToTheBars()
{
    QFETCH(QStringList, actions);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, cursor);
    Fixture f;
    serve(f, sampleDays(300, Today, 8.00));
    f.show();
    KLineChart *chart = loaded(f.window->charts()->openChart(Code))->dailyChart();
    for (const QString &action : actions) {
        if (action == QLatin1String("up"))
            QTest::keyClick(chart, Qt::Key_Up);
        else if (action == QLatin1String("down"))
            QTest::keyClick(chart, Qt::Key_Down);
        else if (action == QLatin1String("home"))
            QTest::keyClick(chart, Qt::Key_Home);
        else if (action == QLatin1String("left"))
            QTest::keyClick(chart, Qt::Key_Left);
        else if (action == QLatin1String("right"))
            QTest::keyClick(chart, Qt::Key_Right);
        else if (action.startsWith(QLatin1String("pan")))
            chart->pan(action.mid(3).toInt());
    }
    QCOMPARE(chart->firstVisible(), first);
    QCOMPARE(chart->visibleCount(), count);
    QCOMPARE(chart->cursorIndex(), cursor);
}

void TestCharts::mouseZoomsAndPansWithinTheBars()
{
    Fixture f;
    serve(f, sampleDays(300, Today, 8.00));
    f.show();
    ChartWindow *window = loaded(f.window->charts()->openChart(Code));
    KLineChart *chart = window->dailyChart();
    window->resize(1000, 600);
    QTest::qWait(1);
    const QPoint middle = chart->rect().center();

    // the wheel zooms in on the bar under the mouse, which stays under it
    mouse(chart, QEvent::MouseMove, middle, Qt::NoButton);
    const int under = chart->cursorIndex();
    QVERIFY(under < 300);
    QWheelEvent wheel(middle, chart->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
    QCOMPARE(chart->visibleCount(), 80);
    mouse(chart, QEvent::MouseMove, middle, Qt::NoButton);
    QVERIFY2(std::abs(chart->cursorIndex() - under) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(chart->cursorIndex()).arg(under)));

    // a long drag to the right brings the first bar in and stops there; to the left, the last
    mouse(chart, QEvent::MouseButtonPress, QPoint(60, middle.y()), Qt::LeftButton);
    for (int x = 100; x <= 6000; x += 100)
        mouse(chart, QEvent::MouseMove, QPoint(x, middle.y()), Qt::LeftButton);
    mouse(chart, QEvent::MouseButtonRelease, QPoint(6000, middle.y()), Qt::LeftButton);
    QCOMPARE(chart->firstVisible(), 0);
    mouse(chart, QEvent::MouseButtonPress, QPoint(chart->width() - 10, middle.y()), Qt::LeftButton);
    for (int x = chart->width() - 100; x >= -6000; x -= 100)
        mouse(chart, QEvent::MouseMove, QPoint(x, middle.y()), Qt::LeftButton);
    mouse(chart, QEvent::MouseButtonRelease, QPoint(-6000, middle.y()), Qt::LeftButton);
    QCOMPARE(chart->firstVisible(), 301 - 80);
    QCOMPARE(chart->visibleCount(), 80);
}

void TestCharts::crosshairRepaintsOnlyWhereItMoves()
{
    Fixture f;
    serve(f, sampleDays(300, Today, 8.00));
    f.show();
    ChartWindow *window = loaded(f.window->charts()->openChart(Code));
    KLineChart *chart = window->dailyChart();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    chart->repaint(); // whatever was still to be painted is painted now
    PaintWatcher watcher;
    chart->installEventFilter(&watcher);
    const qint64 whole = qint64(chart->width()) * chart->height();

    QTest::keyClick(chart, Qt::Key_Left);
    QTRY_VERIFY(watcher.paints > 0);
    QVERIFY2(area(watcher.painted) < whole / 3,
             qPrintable(QStringLiteral("%1 of %2").arg(area(watcher.painted)).arg(whole)));

    // a zoom changes every bar's place: all of it is painted
    watcher.paints = 0;
    QTest::keyClick(chart, Qt::Key_Up);
    QTRY_VERIFY(watcher.paints > 0);
    QCOMPARE(area(watcher.painted), whole);
}

void TestCharts::serviceWithoutHistory_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("not offered") << 404 << QStringLiteral("该行情服务不提供日K数据");
    QTest::newRow("failing") << 500
                             << QStringLiteral(
                                    "对不起,读取日K数据失败!\n行情服务器回复了错误状态 HTTP 500");
}

void TestCharts::serviceWithoutHistory()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    Fixture f;
    f.clock.date = Today;
    f.server.setQuote(Code, quoteOfToday(QTime(10, 30), 8.20, 8.30, 1000000, 8150000));
    f.server.setReply(dailyTarget(Code), status, "unknown code");
    f.server.setReply(minuteTarget(Code), status, "unknown code");
    f.show();
    ChartWindow *window = loaded(f.window->charts()->openChart(Code));
    QCOMPARE(window->dailyChart()->message(), message);

    // 分时 draws what the quotes bring from the window's opening on
    MinuteChart *minutes = window->minuteChart();
    QVERIFY(minutes->message().isEmpty());
    QVERIFY(minutes->readoutText().startsWith(
        QStringLiteral("时间 10:30，价格 8.20，均价 8.15，涨跌幅 2.50%，成交量 0手")));
    window->onQuote(Code, parsedQuoteOfToday(QTime(10, 31, 5), 8.24, 1020000, 8314800));
    QCOMPARE(minutes->readoutText(),
             QStringLiteral("时间 10:31，价格 8.24，均价 8.15，涨跌幅 3.00%，成交量 200手"));
    QVERIFY(f.prompter.informed.isEmpty());
}

void TestCharts::todayGrowsWithTheQuotes()
{
    Fixture f;
    serve(f);
    f.show();
    ChartWindow *window = loaded(f.window->charts()->openChart(Code));
    KLineChart *daily = window->dailyChart();
    MinuteChart *minutes = window->minuteChart();
    // the reported minutes, then the quote's minute with what was traded after them
    QVERIFY(
        minutes->readoutText().startsWith(QStringLiteral("时间 10:30，价格 8.20，均价 8.15，")));
    QVERIFY(minutes->readoutText().endsWith(QStringLiteral("成交量 5000手")));

    window->onQuote(QStringLiteral("sz000001"),
                    parsedQuoteOfToday(QTime(10, 31), 9.99, 2000000, 19000000));
    window->onQuote(Code, parsedQuoteOfToday(QTime(10, 31, 30), 8.40, 1100000, 8990000));
    QVERIFY(daily->readoutText().contains(
        QStringLiteral("最高 8.40，最低 7.95，收盘 8.40，涨跌幅 5.00%，"
                       "成交量(手) 11000，成交额(万) 899.00")));
    QCOMPARE(minutes->readoutText(),
             QStringLiteral("时间 10:31，价格 8.40，均价 8.17，涨跌幅 5.00%，成交量 1000手"));

    // a crosshair put on an earlier bar or minute stays there while today moves on
    QTest::keyClick(daily, Qt::Key_Left);
    QTest::keyClick(minutes, Qt::Key_Home);
    window->onQuote(Code, parsedQuoteOfToday(QTime(10, 32, 10), 8.30, 1150000, 9405000));
    QVERIFY(daily->readoutText().startsWith(QStringLiteral("日期 2026-03-30，")));
    QVERIFY(minutes->readoutText().startsWith(QStringLiteral("时间 09:30，")));
    QTest::keyClick(daily, Qt::Key_End);
    QVERIFY(daily->readoutText().contains(QStringLiteral("收盘 8.30，")));
    QTest::keyClick(minutes, Qt::Key_End);
    QVERIFY(minutes->readoutText().startsWith(QStringLiteral("时间 10:32，价格 8.30，")));
}

void TestCharts::keysSwitchAndClose()
{
    Fixture f;
    serve(f);
    f.show();
    QPointer<ChartWindow> window = loaded(f.window->charts()->openChart(Code));
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::focusWidget(), window->dailyChart());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QCOMPARE(window->tabs()->currentIndex(), ChartWindow::MinuteView);
    QCOMPARE(QApplication::focusWidget(), window->minuteChart());
    // ← and → step through the minutes there
    QTest::keyClick(window->minuteChart(), Qt::Key_Home);
    QVERIFY(
        window->minuteChart()->readoutText().startsWith(QStringLiteral("时间 09:30，价格 8.05，")));
    QTest::keyClick(window->minuteChart(), Qt::Key_Right);
    QVERIFY(
        window->minuteChart()->readoutText().startsWith(QStringLiteral("时间 09:31，价格 8.10，")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QCOMPARE(window->tabs()->currentIndex(), ChartWindow::DailyView);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(window.isNull());
    QVERIFY(f.window->charts()->windows().isEmpty());
}

void TestCharts::adjustmentKeptBetweenWindows()
{
    // the second day is an ex-date: its factor steps by 1.25. 前复权 brings the first day down to
    // the latest day's terms, and the choice is there again in the next window
    Fixture f;
    f.context.configPath = f.ledger.folder() + QStringLiteral("/Config.ini");
    QVector<DailyBar> days = threeDays();
    days[1].factor = days[2].factor = 1.25;
    serve(f, days);
    f.show();
    QPointer<ChartWindow> window = loaded(f.window->charts()->openChart(Code));
    QComboBox *box = window->findChild<QComboBox *>(QStringLiteral("cmb_Adjustment"));
    QVERIFY(box);
    QCOMPARE(box->accessibleName(), QStringLiteral("复权"));
    QCOMPARE(box->currentText(), QStringLiteral("不复权"));
    QCOMPARE(window->dailySeries().exDateIndexes(), QVector<qsizetype>{1});
    QCOMPARE(window->dailySeries().bars().at(0).close, 7.95);

    box->setCurrentIndex(1);
    QCOMPARE(box->currentText(), QStringLiteral("前复权"));
    QVERIFY(std::abs(window->dailySeries().bars().at(0).close - 7.95 / 1.25) < 1e-9);
    QTest::keyClick(window->dailyChart(), Qt::Key_Home);
    QVERIFY2(window->dailyChart()->readoutText().contains(QStringLiteral("收盘 6.36")),
             qPrintable(window->dailyChart()->readoutText()));
    QCOMPARE(QSettings(f.context.configPath, QSettings::IniFormat).value("Chart/Adjustment"),
             QVariant(1));

    window->close();
    QTRY_VERIFY(window.isNull());
    window = loaded(f.window->charts()->openChart(Code));
    QCOMPARE(window->findChild<QComboBox *>(QStringLiteral("cmb_Adjustment"))->currentText(),
             QStringLiteral("前复权"));
    QVERIFY(std::abs(window->dailySeries().bars().at(0).close - 7.95 / 1.25) < 1e-9);
}

QTEST_MAIN(TestCharts)
#include "tst_ui_charts.moc"
