// The program with the keyboard alone: grids that keep their place while the quotes refresh,
// grids as one Tab stop with Enter, Delete and the menu key on their rows, the hot-keys, the
// quote read as a group of figures, and what assistive technology is told.
#include "UiFixture.h"

#include "ui/AccountPage.h"
#include "ui/ChartWindow.h"
#include "ui/ChartWindows.h"
#include "ui/DateBox.h"
#include "ui/FigureLabel.h"
#include "ui/OrdersModel.h"
#include "ui/OrdersTab.h"
#include "ui/StatusLine.h"
#include "ui/WatchlistPage.h"

#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace yanlan;
using namespace yanlan::test;

class TestUiKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void refreshKeepsTheGridsPlaceQuietly();
    void gridIsOneTabStop();
    void deleteCancelsTheSelectedOrder();
    void menuKeyOpensTheRowsMenu();
    void enterActsOnTheRow();
    void hotKeys_data();
    void hotKeys();
    void quoteIsOneGroupOfFigures();
    void namesAndStates();
    void navigationByKeyboard();
    void announcements();
};

namespace {

// The window on show and active, as a person sees it, with the first account open.
void showActive(Fixture &f)
{
    f.show();
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
}

// A buy of 100 sz000001 at 10.40, below 卖一 (10.50): it waits.
void placeWaitingBuy(Fixture &f)
{
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    f.find<QComboBox>(QStringLiteral("cmb_DXWTFS"))->setCurrentIndex(1);
    f.find<QDoubleSpinBox>(QStringLiteral("edt_DXWTJG"))->setValue(10.40);
    f.find<QLineEdit>(QStringLiteral("edt_DXSL"))->setText(QStringLiteral("100"));
    f.find<QPushButton>(QStringLiteral("btn_DXGR"))->click();
    f.find<QComboBox>(QStringLiteral("cmb_DXWTFS"))->setCurrentIndex(0);
}

void buyAtMarket(Fixture &f, const QString &code, const QString &quantity)
{
    f.enterCode(QStringLiteral("edt_DXCode"), code);
    f.find<QLineEdit>(QStringLiteral("edt_DXSL"))->setText(quantity);
    f.find<QPushButton>(QStringLiteral("btn_DXGR"))->click();
}

// The texts of the menu a call opens, read while it is open; the menu is closed again.
QStringList menuOpenedBy(const std::function<void()> &open)
{
    QStringList texts;
    QTimer::singleShot(0, [&texts] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *action : menu->actions())
                texts << action->text() +
                             (action->isEnabled() ? QString() : QStringLiteral("(off)"));
            menu->close();
        }
    });
    open();
    QTest::qWait(50); // a menu that pops up without waiting has been read by now
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    return texts;
}

QString spokenText(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QStringLiteral("(none)");
}

} // namespace

// The feed's refresh and an explicit one keep the holdings grid's current cell, selection and
// scroll position, and never move its current cell while it does not have the keyboard: a
// table view tells assistive technology of a focus on every current-cell change.
void TestUiKeyboard::refreshKeepsTheGridsPlaceQuietly()
{
    Fixture f;
    showActive(f);
    buyAtMarket(f, QStringLiteral("000001"), QStringLiteral("100"));
    buyAtMarket(f, QStringLiteral("600000"), QStringLiteral("100"));
    auto *grid = f.find<QTableView>(QStringLiteral("gd_CG"));
    QCOMPARE(grid->model()->rowCount(), 2);
    QVERIFY(!grid->hasFocus());
    // the grid never got a current cell from the program's refreshes
    QVERIFY(!grid->currentIndex().isValid());

    grid->setFocus(Qt::TabFocusReason);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 0)); // lands on the first row
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 2));
    auto *code = f.find<QLineEdit>(QStringLiteral("edt_DXCode"));
    code->setFocus(Qt::TabFocusReason);

    QSignalSpy moved(grid->selectionModel(), &QItemSelectionModel::currentChanged);
    f.server.setQuote(
        QStringLiteral("sz000001"),
        quoteReply(QStringLiteral("sz000001"), {QStringLiteral("平安银行"), QStringLiteral("10.00"),
                                                QStringLiteral("10.00"), QStringLiteral("11.00")}));
    QVERIFY(f.runFeedCycle());
    // 100 × 11.00 + 100 × 8.20: the grid followed the feed
    QTRY_COMPARE(f.find<QLineEdit>(QStringLiteral("edt_DX_SZ"))->text(), QStringLiteral("1920.00"));
    f.find<QPushButton>(QStringLiteral("btn_DXSX"))->click();
    // a third holding: the grid is read anew, its place kept all the same
    f.server.setQuote(
        QStringLiteral("sz000002"),
        quoteReply(QStringLiteral("sz000002"), {QStringLiteral("万科Ａ"), QStringLiteral("7.00"),
                                                QStringLiteral("7.00"), QStringLiteral("7.10")}));
    buyAtMarket(f, QStringLiteral("000002"), QStringLiteral("100"));
    QCOMPARE(grid->model()->rowCount(), 3);
    f.window->accountPage(1)->ordersTab()->query();

    QCOMPARE(moved.size(), 0);
    QCOMPARE(grid->currentIndex(), grid->model()->index(1, 2));
    QVERIFY(grid->selectionModel()->isRowSelected(1, QModelIndex()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(code));
}

// Tab and Shift+Tab leave a grid; the arrows move inside it; a row is heard with its columns.
void TestUiKeyboard::gridIsOneTabStop()
{
    Fixture f;
    showActive(f);
    buyAtMarket(f, QStringLiteral("000001"), QStringLiteral("100"));
    auto *grid = f.find<QTableView>(QStringLiteral("gd_CG"));
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(!grid->hasFocus());
    QWidget *after = QApplication::focusWidget();
    QTest::keyClick(after, Qt::Key_Backtab);
    QVERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Backtab);
    QVERIFY(!grid->hasFocus());

    // the first cell reads the row, the others their own column
    const QString row = grid->model()->index(0, 0).data(Qt::AccessibleTextRole).toString();
    QVERIFY2(row.startsWith(QStringLiteral("证券代码 000001, 证券名称 平安银行, ")),
             qPrintable(row));
    QCOMPARE(grid->model()->index(0, 4).data(Qt::AccessibleTextRole).toString(),
             grid->model()->headerData(4, Qt::Horizontal).toString() + QStringLiteral(" 100"));
}

// Delete in 委托查询 asks to cancel the selected order, No by default; Yes cancels it.
void TestUiKeyboard::deleteCancelsTheSelectedOrder()
{
    Fixture f;
    showActive(f);
    placeWaitingBuy(f);
    OrdersModel *orders = f.window->accountPage(1)->ordersTab()->model();
    QCOMPARE(orders->dataRowCount(), 1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    auto *grid = f.find<QTableView>(QStringLiteral("gd_DXWT"));
    QVERIFY(grid->hasFocus());
    QCOMPARE(f.find<QTabWidget>(QStringLiteral("pg_DX"))->currentWidget()->accessibleName(),
             QStringLiteral("委托查询"));
    f.prompter.clear();
    f.prompter.answers = {false};
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(f.prompter.askedDefaultNo.size(), 1);
    QVERIFY(f.prompter.askedDefaultNo.first().startsWith(QStringLiteral("请确认是否撤单")));
    QCOMPARE(orders->displayText(0, OrdersModel::State), QStringLiteral("已报"));

    f.prompter.clear();
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(f.prompter.askedDefaultNo.size(), 1);
    QCOMPARE(orders->displayText(0, OrdersModel::State), QStringLiteral("已撤"));
    QVERIFY(grid->hasFocus());
}

// The menu key opens the menu a right click opens, on the current row.
void TestUiKeyboard::menuKeyOpensTheRowsMenu()
{
    Fixture f;
    showActive(f);
    buyAtMarket(f, QStringLiteral("000001"), QStringLiteral("100"));
    auto *grid = f.find<QTableView>(QStringLiteral("gd_CG"));
    grid->setFocus(Qt::TabFocusReason);
    const QPoint cell = grid->visualRect(grid->model()->index(0, 1)).center();
    const QStringList byMouse = menuOpenedBy([&] {
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell,
                                grid->viewport()->mapToGlobal(cell));
        QApplication::sendEvent(grid->viewport(), &click);
    });
    const QStringList byKey = menuOpenedBy([&] {
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(), grid->mapToGlobal(QPoint()));
        QApplication::sendEvent(grid, &key);
    });
    const QStringList byShiftF10 =
        menuOpenedBy([&] { QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier); });
    QCOMPARE(byMouse, QStringList{QStringLiteral("查看走势")});
    QCOMPARE(byKey, byMouse);
    QCOMPARE(byShiftF10, byMouse);

    // 委托查询 has one too: 撤 单, for a waiting order only
    placeWaitingBuy(f);
    f.window->accountPage(1)->showOrders();
    auto *orders = f.find<QTableView>(QStringLiteral("gd_DXWT"));
    QVERIFY(orders->currentIndex().isValid());
    const auto orderMenu = [&] {
        return menuOpenedBy([&] {
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(),
                                  orders->mapToGlobal(QPoint()));
            QApplication::sendEvent(orders, &key);
        });
    };
    QCOMPARE(orderMenu(), QStringList{QStringLiteral("撤 单")});
    f.prompter.answers = {true};
    f.find<QPushButton>(QStringLiteral("btn_DXCD"))->click();
    QCOMPARE(orderMenu(), QStringList{QStringLiteral("撤 单(off)")});
}

// Enter on a 持股表 row opens 卖出交易 with its code; on a 自选股 row its chart. Enter in a grid
// never moves the keyboard on to the next control.
void TestUiKeyboard::enterActsOnTheRow()
{
    Fixture f;
    showActive(f);
    buyAtMarket(f, QStringLiteral("000001"), QStringLiteral("100"));
    auto *grid = f.find<QTableView>(QStringLiteral("gd_CG"));
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(f.find<QTabWidget>(QStringLiteral("pg_DXJY"))->currentIndex(), 1);
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DXCode2"))->text(), QStringLiteral("000001"));

    // 交易明细 has no action on Enter: the keyboard stays
    f.find<QTabWidget>(QStringLiteral("pg_DX"))->setCurrentIndex(1);
    auto *history = f.find<QTableView>(QStringLiteral("gd_DXList"));
    history->setFocus(Qt::TabFocusReason);
    QTest::keyClick(history, Qt::Key_Return);
    QVERIFY(history->hasFocus());

    f.window->openWatchlist();
    auto *field = f.find<QLineEdit>(QStringLiteral("edt_WatchAdd"));
    field->setText(QStringLiteral("600000"));
    QTest::keyClick(field, Qt::Key_Return);
    QTableView *watch = f.window->watchlistPage()->view();
    watch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(watch, Qt::Key_Return);
    ChartWindow *chart = f.window->charts()->window(QStringLiteral("sh600000"));
    QVERIFY(chart);
    // a frame with its title for assistive technology
    QCOMPARE(QAccessible::queryAccessibleInterface(chart)->role(), QAccessible::Window);
    // PgDn and PgUp flip through the 自选股 list (round its end), in the same view
    field->setText(QStringLiteral("000001"));
    QTest::keyClick(field, Qt::Key_Return);
    chart->tabs()->setCurrentIndex(ChartWindow::MinuteView);
    QApplication::setActiveWindow(chart);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QPointer<ChartWindow> flipped = f.window->charts()->window(QStringLiteral("sz000001"));
    QVERIFY(flipped);
    QCOMPARE(flipped->tabs()->currentIndex(), ChartWindow::MinuteView);
    QTRY_VERIFY(!f.window->charts()->window(QStringLiteral("sh600000")));
    QApplication::setActiveWindow(flipped);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QVERIFY(f.window->charts()->window(QStringLiteral("sh600000")));
    QTRY_VERIFY(flipped.isNull());
    f.window->charts()->window(QStringLiteral("sh600000"))->close();

    // F5 on an account page: the chart of the security its trade tab shows
    QApplication::setActiveWindow(f.window.get());
    f.window->openAccount(1);
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QVERIFY(f.window->charts()->window(QStringLiteral("sz000001")));
}

void TestUiKeyboard::hotKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("tabs");  // the tab widget whose current tab is checked
    QTest::addColumn<QString>("tab");   // its current tab's name
    QTest::addColumn<QString>("focus"); // the widget with the keyboard
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << "DX"
                        << "pg_DXJY"
                        << "买入交易"
                        << "edt_DXCode";
    QTest::newRow("F2") << QKeySequence(Qt::Key_F2) << "DX"
                        << "pg_DXJY"
                        << "卖出交易"
                        << "edt_DXCode2";
    QTest::newRow("F3") << QKeySequence(Qt::Key_F3) << "DX"
                        << "pg_DX"
                        << "委托查询"
                        << "gd_DXWT";
    QTest::newRow("F4") << QKeySequence(Qt::Key_F4) << "DX"
                        << "pg_DX"
                        << "持股表"
                        << "gd_CG";
    QTest::newRow("F6") << QKeySequence(Qt::Key_F6) << "Watch"
                        << ""
                        << ""
                        << "edt_WatchAdd";
    QTest::newRow("Ctrl+2") << QKeySequence(Qt::CTRL | Qt::Key_2) << "ZX"
                            << "pg_ZXJY"
                            << "买入交易"
                            << "edt_ZXCode";
    QTest::newRow("Ctrl+3") << QKeySequence(Qt::CTRL | Qt::Key_3) << "CX"
                            << "pg_CXJY"
                            << "买入交易"
                            << "edt_CXCode";
}

// Each hot-key from the 自选股 page, the account last opened being the first; F1 also from the
// settings page.
void TestUiKeyboard::hotKeys()
{
    QFETCH(QKeySequence, key);
    QFETCH(QString, page);
    QFETCH(QString, tabs);
    QFETCH(QString, tab);
    QFETCH(QString, focus);
    Fixture f;
    showActive(f);
    f.window->openWatchlist();
    // the keyboard goes straight where the key sends it, never by way of another control
    QWidgetList stops;
    connect(qApp, &QApplication::focusChanged, this, [&stops](QWidget *, QWidget *now) {
        if (now)
            stops << now;
    });
    QTest::keyClick(QApplication::focusWidget(), key[0].key(), key[0].keyboardModifiers());
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    QVERIFY(stops.size() <= 1);
    if (!stops.isEmpty())
        QCOMPARE(stops.first(), f.find<QWidget>(focus));
    QCOMPARE(f.window->currentPageName(), page);
    if (!tabs.isEmpty())
        QCOMPARE(f.find<QTabWidget>(tabs)->currentWidget()->accessibleName(), tab);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(focus));
}

// After a lookup the quote's figures are one Tab stop after the code, walked with the arrows,
// each heard as caption and value; Tab leaves the group and comes back to the figure left.
void TestUiKeyboard::quoteIsOneGroupOfFigures()
{
    Fixture f;
    showActive(f);
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    auto *code = f.find<QLineEdit>(QStringLiteral("edt_DXCode"));
    code->setFocus(Qt::TabFocusReason);
    QTest::keyClick(code, Qt::Key_Tab);
    QWidget *name = f.find<QLineEdit>(QStringLiteral("edt_DXName"));
    QCOMPARE(QApplication::focusWidget(), name);
    QCOMPARE(spokenText(name), QStringLiteral("证券名称 平安银行"));
    QTest::keyClick(name, Qt::Key_Down);
    QWidget *price = f.find<QLineEdit>(QStringLiteral("edt_DXDJ"));
    QCOMPARE(QApplication::focusWidget(), price);
    QCOMPARE(spokenText(price), QStringLiteral("最新价格 10.5"));
    QTest::keyClick(price, Qt::Key_Down);
    QWidget *cash = f.find<FigureLabel>(QStringLiteral("lbl_DXKME"));
    QCOMPARE(QApplication::focusWidget(), cash);
    QCOMPARE(spokenText(cash), QStringLiteral("可用余额 100000.00"));
    QTest::keyClick(cash, Qt::Key_Down);
    QCOMPARE(spokenText(QApplication::focusWidget()), QStringLiteral("可买数量 9523"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("edt_DX_20")));

    // Tab leaves the group for 委托方式; Shift+Tab comes back to the last figure read
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("cmb_DXWTFS")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("edt_DX_20")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(code));

    // Enter still goes from the code to the quantity, past the figures
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("edt_DXSL")));
}

// Each page button is a Tab stop, whichever had the keyboard last; Enter on the open account's
// button hands the keyboard straight to its code field, through no other button.
void TestUiKeyboard::navigationByKeyboard()
{
    Fixture f;
    showActive(f);
    QWidget *code = f.find<QWidget>(QStringLiteral("edt_DXCode"));
    code->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 40 && reached.size() < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        const QString name = QApplication::focusWidget()->objectName();
        if (name.startsWith(QLatin1String("btn_")))
            reached << name;
    }
    QCOMPARE(reached,
             QStringList({"btn_Exit", "btn_SysSet", "btn_Watch", "btn_CX", "btn_ZX", "btn_DX"}));

    QStringList focused;
    const QMetaObject::Connection watching =
        QObject::connect(qApp, &QApplication::focusChanged, [&focused](QWidget *, QWidget *now) {
            focused << (now ? now->objectName() : QString());
        });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QObject::disconnect(watching);
    QCOMPARE(focused, QStringList{QStringLiteral("edt_DXCode")});
    auto *first = f.find<QPushButton>(QStringLiteral("btn_DX"));
    QVERIFY(first->isChecked());
    QVERIFY(first->isEnabled());
}

// The open account by its state and name, the tab pages by name, 委托方式 by its label, a date
// box by its date, and no calendar made before one is opened.
void TestUiKeyboard::namesAndStates()
{
    Fixture f;
    showActive(f);
    auto *first = f.find<QPushButton>(QStringLiteral("btn_DX"));
    auto *second = f.find<QPushButton>(QStringLiteral("btn_ZX"));
    QVERIFY(first->isChecked());
    QCOMPARE(spokenText(first), QStringLiteral("短线试验 已打开"));
    QCOMPARE(first->text(), QStringLiteral("▲短线试验"));
    f.window->openAccount(2);
    QVERIFY(!first->isChecked());
    QVERIFY(second->isChecked());
    QCOMPARE(spokenText(first), QStringLiteral("短线试验"));
    QCOMPARE(spokenText(second), QStringLiteral("中线操作 已打开"));
    QVERIFY(QAccessible::queryAccessibleInterface(second)->state().checked);
    QCOMPARE(QAccessible::queryAccessibleInterface(f.window.get())->role(), QAccessible::Window);

    QTabWidget *lower = f.find<QTabWidget>(QStringLiteral("pg_ZX"));
    for (int i = 0; i < lower->count(); ++i)
        QCOMPARE(spokenText(lower->widget(i)), lower->tabText(i));

    auto *type = f.find<QComboBox>(QStringLiteral("cmb_ZXWTFS"));
    const QList<QLabel *> labels = type->parentWidget()->findChildren<QLabel *>();
    const auto label = std::find_if(labels.begin(), labels.end(),
                                    [type](QLabel *l) { return l->buddy() == type; });
    QVERIFY(label != labels.end());
    QCOMPARE((*label)->text(), QStringLiteral("委托方式："));

    QVERIFY(f.window->findChildren<QCalendarWidget *>().isEmpty());
    auto *from = f.find<DateBox>(QStringLiteral("dt_ZXWTBegin"));
    QAccessibleInterface *date = QAccessible::queryAccessibleInterface(from);
    QCOMPARE(date->text(QAccessible::Value), QStringLiteral("2026-03-31"));
    QVERIFY(!date->valueInterface());
    QVERIFY(date->textInterface());
    f.window->accountPage(2)->showOrders();
    from->setFocus(Qt::TabFocusReason);
    QTest::keyClick(from, Qt::Key_Tab); // one Tab stop, not three
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("dt_ZXWTEnd")));
    from->clear();
    QCOMPARE(date->text(QAccessible::Value), QString());

    // the hot-keys in the tooltips and behind 快捷键 on 系统设置
    QCOMPARE(first->toolTip(), QStringLiteral("快捷键 Ctrl+1"));
    QCOMPARE(f.find<QTabWidget>(QStringLiteral("pg_ZXJY"))->tabToolTip(1),
             QStringLiteral("快捷键 F2"));
    f.window->openSettings();
    f.find<QPushButton>(QStringLiteral("btn_HotKeys"))->click();
    const QString list = f.prompter.informed.last();
    QVERIFY2(list.startsWith(QStringLiteral("快捷键\r")), qPrintable(list));
    for (const QString &line : {QStringLiteral("F1  买入交易"), QStringLiteral("F3  委托查询"),
                                QStringLiteral("F6  自选股"), QStringLiteral("Ctrl+3  ")})
        QVERIFY2(list.contains(line), qPrintable(line));
}

// A lapse or a fill is told through the status line; the lookup list's rows are told as they
// are chosen and taken, without changing what the line shows.
void TestUiKeyboard::announcements()
{
    Fixture f;
    showActive(f);
    auto *line = f.find<StatusLine>(QStringLiteral("lbl_Notice"));
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(line);
    QCOMPARE(status->role(), QAccessible::StatusBar);
    line->announce(QStringLiteral("1 笔委托收盘未成交,已撤单"));
    QCOMPARE(status->text(QAccessible::Name), QStringLiteral("1 笔委托收盘未成交,已撤单"));

    auto *code = f.find<QLineEdit>(QStringLiteral("edt_DXCode"));
    code->setFocus();
    QTest::keyClicks(code, QStringLiteral("pfyh"));
    QVERIFY2(line->spoken().contains(QStringLiteral("浦发银行 PFYH")), qPrintable(line->spoken()));
    QTest::keyClick(code, Qt::Key_Down);
    QTest::keyClick(code, Qt::Key_Up);
    QCOMPARE(line->spoken(), QStringLiteral("600000 浦发银行 PFYH"));
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(line->spoken(), QStringLiteral("已选 600000 浦发银行 PFYH"));
    QCOMPARE(line->text(), QStringLiteral("1 笔委托收盘未成交,已撤单"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DXName"))->text(), QStringLiteral("浦发银行"));
}

QTEST_MAIN(TestUiKeyboard)
#include "tst_ui_keyboard.moc"
