// The main window and an account page, driven through their widgets offscreen, against a
// real ledger and a quote server on loopback.
#include "UiFixture.h"

#include "storage/LedgerSchema.h"
#include "ui/AccountPage.h"
#include "ui/AppContext.h"
#include "ui/BusyIndicator.h"
#include "ui/CommitLineEdit.h"
#include "ui/MainWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// Counts the paint events of the widgets it is installed on.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void startsOnAccountOneWithMarkAndCaption();
    void navigationMovesTheMark();
    void missingAccountRowShowsDefaults();
    void newTitleShowsAfterNavigation();
    void openingResetsFiltersToOneMonthBack();
    void lookupFillsPanelAndCurrentQuote();
    void sameCodeIsNotLookedUpTwice();
    void tabSwitchEmptiesBothPanels();
    void risesRedFallsGreen();
    void failedLookupEmptiesThePanel_data();
    void failedLookupEmptiesThePanel();
    void buyThenHoldingDoubleClickOpensSell();
    void sellSharesOfAnEarlierDay();
    void holdingsKeepTheirRowsWhenTheListCannotBeRead();
    void enterMovesTheFocus();
    void exitAsksFirst();
    void windowPaintsBeforeItsPageFills();
    void quoteWaitRepaintsUnderABusyCursor();
    void tradeByTheRulesAsAUserWould();
};

void TestMainWindow::startsOnAccountOneWithMarkAndCaption()
{
    Fixture f;
    MainWindow &w = f.show();
    QCOMPARE(w.currentPageName(), QStringLiteral("DX"));
    QCOMPARE(f.find<QLabel>("lbl_Caption")->text(), QStringLiteral("当前位置：短线试验"));
    QCOMPARE(f.find<QPushButton>("btn_DX")->text(), QStringLiteral("▲短线试验"));
    QCOMPARE(f.find<QPushButton>("btn_ZX")->text(), QStringLiteral("中线操作"));
    QVERIFY(f.find<QPushButton>("btn_DX")->isEnabled());
    // the holdings were valued and the summary computed on opening
    QCOMPARE(f.find<QLineEdit>("edt_DX_YE")->text(), QStringLiteral("100000.00"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("0.00"));
    QVERIFY(f.prompter.all.isEmpty());
}

void TestMainWindow::navigationMovesTheMark()
{
    Fixture f;
    MainWindow &w = f.show();
    QTest::mouseClick(f.find<QPushButton>("btn_ZX"), Qt::LeftButton);
    QCOMPARE(w.currentPageName(), QStringLiteral("ZX"));
    QCOMPARE(f.find<QPushButton>("btn_DX")->text(), QStringLiteral("短线试验"));
    QCOMPARE(f.find<QPushButton>("btn_ZX")->text(), QStringLiteral("▲中线操作"));
    QCOMPARE(f.find<QLabel>("lbl_Caption")->text(), QStringLiteral("当前位置：中线操作"));

    QTest::mouseClick(f.find<QPushButton>("btn_SysSet"), Qt::LeftButton);
    QCOMPARE(w.currentPageName(), QStringLiteral("SysSet"));
    QCOMPARE(f.find<QPushButton>("btn_SysSet")->text(), QStringLiteral("▲系统设置"));
    QCOMPARE(f.find<QPushButton>("btn_ZX")->text(), QStringLiteral("中线操作"));
    QCOMPARE(f.find<QLabel>("lbl_Caption")->text(), QStringLiteral("当前位置：系统设置"));

    QTest::mouseClick(f.find<QPushButton>("btn_CX"), Qt::LeftButton);
    QCOMPARE(f.find<QPushButton>("btn_SysSet")->text(), QStringLiteral("系统设置"));
    QCOMPARE(f.find<QPushButton>("btn_CX")->text(), QStringLiteral("▲长线投资"));
}

void TestMainWindow::missingAccountRowShowsDefaults()
{
    Fixture f;
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET Name='我的短线',YE=5000.5 WHERE Code=1"));
    f.ledger.exec(QStringLiteral("DELETE FROM tAccount WHERE Code=3"));
    f.show();
    QTest::mouseClick(f.find<QPushButton>("btn_SysSet"), Qt::LeftButton);
    QCOMPARE(f.find<QPushButton>("btn_DX")->text(), QStringLiteral("我的短线"));
    QCOMPARE(f.find<QGroupBox>("grp_DX")->title(), QStringLiteral("我的短线"));
    QCOMPARE(f.find<QLineEdit>("edt_DXMoney")->text(), QStringLiteral("5000.5"));
    QCOMPARE(f.find<QPushButton>("btn_CX")->text(), QStringLiteral("长线投资"));
    QCOMPARE(f.find<QGroupBox>("grp_CX")->title(), QStringLiteral("长线投资"));
    QCOMPARE(f.find<QLineEdit>("edt_CX")->text(), QStringLiteral("长线投资"));
    QCOMPARE(f.find<QLineEdit>("edt_CXMoney")->text(), QStringLiteral("100000"));

    // an amount typed and not applied is replaced at the next navigation
    f.find<QLineEdit>("edt_DXMoney")->setText(QStringLiteral("123"));
    QTest::mouseClick(f.find<QPushButton>("btn_ZX"), Qt::LeftButton);
    QCOMPARE(f.find<QLineEdit>("edt_DXMoney")->text(), QStringLiteral("5000.5"));

    // account 3 has no row: its summary reads as zeros and no rate
    QTest::mouseClick(f.find<QPushButton>("btn_CX"), Qt::LeftButton);
    QCOMPARE(f.find<QLineEdit>("edt_CX_YE")->text(), QStringLiteral("0.00"));
    QCOMPARE(f.find<QLineEdit>("edt_CX_QC")->text(), QStringLiteral("0.00"));
    QCOMPARE(f.find<QLineEdit>("edt_CX_YKL")->text(), QString());
}

void TestMainWindow::newTitleShowsAfterNavigation()
{
    Fixture f;
    f.show();
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET Name='  O''Neil 的账户 ' WHERE Code=2"));
    QTest::mouseClick(f.find<QPushButton>("btn_ZX"), Qt::LeftButton);
    QCOMPARE(f.find<QPushButton>("btn_ZX")->text(), QStringLiteral("▲O'Neil 的账户"));
    QCOMPARE(f.find<QLabel>("lbl_Caption")->text(), QStringLiteral("当前位置：O'Neil 的账户"));
}

void TestMainWindow::openingResetsFiltersToOneMonthBack()
{
    Fixture f;
    f.show();
    auto *begin = f.find<QDateEdit>("dt_DXBegin");
    auto *end = f.find<QDateEdit>("dt_DXEnd");
    QCOMPARE(end->date(), QDate(2026, 3, 31));
    QCOMPARE(begin->date(), QDate(2026, 3, 1));
    auto *direction = f.find<QComboBox>("cmb_DXType");
    QCOMPARE(direction->currentIndex(), -1);
    QCOMPARE(direction->count(), 3);
    QCOMPARE(direction->itemText(2), QStringLiteral("卖出"));

    direction->setCurrentIndex(2);
    f.find<QLineEdit>("edt_FDXCode")->setText(QStringLiteral("abc"));
    f.find<QLineEdit>("edt_DXSL")->setText(QStringLiteral("100"));
    f.clock.date = QDate(2026, 5, 15);
    QTest::mouseClick(f.find<QPushButton>("btn_DX"), Qt::LeftButton);
    QCOMPARE(begin->date(), QDate(2026, 4, 16));
    QCOMPARE(direction->currentIndex(), -1);
    QCOMPARE(f.find<QLineEdit>("edt_FDXCode")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DXSL")->text(), QString());
}

void TestMainWindow::lookupFillsPanelAndCurrentQuote()
{
    Fixture f;
    f.show();
    f.server.clearLog();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    QVERIFY2(f.prompter.informed.isEmpty(), qPrintable(f.prompter.informed.join('|')));
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QStringLiteral("平安银行"));
    QCOMPARE(f.find<QLineEdit>("edt_DXDJ")->text(), QStringLiteral("10.5"));
    QCOMPARE(f.find<QLabel>("lbl_DXKME")->text(), QStringLiteral("100000.00"));
    QCOMPARE(f.find<QLabel>("lbl_DXKML")->text(), QStringLiteral("9523"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_1")->text(), QStringLiteral("11.00"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_2")->text(), QStringLiteral("9.00"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_6")->text(), QStringLiteral("5.00"));
    QCOMPARE(f.context.currentQuote.code, QStringLiteral("sz000001"));
    QCOMPARE(f.server.requestedTargets(), QStringList{QStringLiteral("/list=sz000001")});

    // the sell panel of another account falls back to Shanghai and shows its sellable quantity
    QTest::mouseClick(f.find<QPushButton>("btn_ZX"), Qt::LeftButton);
    f.find<QTabWidget>("pg_ZXJY")->setCurrentIndex(1);
    f.enterCode(QStringLiteral("edt_ZXCode2"), QStringLiteral("600000"));
    QCOMPARE(f.find<QLineEdit>("edt_ZXName2")->text(), QStringLiteral("浦发银行"));
    QCOMPARE(f.find<QLabel>("lbl_ZXKMSL")->text(), QStringLiteral("0"));
    QCOMPARE(f.context.currentQuote.code, QStringLiteral("sh600000"));
}

void TestMainWindow::sameCodeIsNotLookedUpTwice()
{
    Fixture f;
    f.show();
    f.server.clearLog();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    QCOMPARE(f.server.requestCount(), 1);
    f.enterCode(QStringLiteral("edt_DXCode"), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QString());
    QCOMPARE(f.server.requestCount(), 1);
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    QCOMPARE(f.server.requestCount(), 2);
}

void TestMainWindow::tabSwitchEmptiesBothPanels()
{
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    f.find<QLineEdit>("edt_DXSL")->setText(QStringLiteral("100"));
    f.find<QTabWidget>("pg_DXJY")->setCurrentIndex(1);
    QCOMPARE(f.find<QLineEdit>("edt_DXCode")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DXSL")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DX_1")->text(), QString());
    QCOMPARE(f.find<QLabel>("lbl_DXKME")->text(), QString());

    f.enterCode(QStringLiteral("edt_DXCode2"), QStringLiteral("000001"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_1_1")->text(), QStringLiteral("11.00"));
    f.find<QTabWidget>("pg_DXJY")->setCurrentIndex(0);
    QCOMPARE(f.find<QLineEdit>("edt_DXCode2")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DX_1_1")->text(), QString());
    QCOMPARE(f.find<QLabel>("lbl_DXKMSL")->text(), QString());
}

void TestMainWindow::risesRedFallsGreen()
{
    Fixture f;
    f.server.setQuote(
        QStringLiteral("sz000002"),
        quoteReply(QStringLiteral("sz000002"), {QStringLiteral("万 科Ａ"), QStringLiteral("10.00"),
                                                QStringLiteral("10.00"), QStringLiteral("9.50")}));
    f.show();
    const QStringList trendFields{QStringLiteral("edt_DXDJ"), QStringLiteral("edt_DX_3"),
                                  QStringLiteral("edt_DX_6")};
    auto trends = [&] {
        QList<int> out;
        for (const QString &name : trendFields)
            out << f.find<QLineEdit>(name)->property("trend").toInt();
        return out;
    };
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001")); // 10.00 -> 10.50
    QCOMPARE(trends(), QList<int>({1, 1, 1}));
    QVERIFY(f.find<QLineEdit>("edt_DX_3")->styleSheet().contains(QStringLiteral("#d00000")));
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000002"));        // 10.00 -> 9.50
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QStringLiteral("万科A")); // as people read it
    QCOMPARE(trends(), QList<int>({-1, -1, -1}));
    QVERIFY(f.find<QLineEdit>("edt_DX_6")->styleSheet().contains(QStringLiteral("#008000")));
    f.enterCode(QStringLiteral("edt_DXCode"), QString());
    QCOMPARE(trends(), QList<int>({0, 0, 0}));
}

void TestMainWindow::failedLookupEmptiesThePanel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("serverDown");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("neither exchange")
        << "999999" << false << QStringLiteral("股票代码没有被发现，请检查股票代码!");
    QTest::newRow("service down") << "000001" << true
                                  << QStringLiteral("对不起,读取股票数据失败!\r");
}

void TestMainWindow::failedLookupEmptiesThePanel()
{
    QFETCH(QString, code);
    QFETCH(bool, serverDown);
    QFETCH(QString, messageStart);
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("600000"));
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QStringLiteral("浦发银行"));
    if (serverDown)
        f.context.quoteSettings.host =
            QStringLiteral("127.0.0.1:%1").arg(TestQuoteServer::unusedPort());
    f.enterCode(QStringLiteral("edt_DXCode"), code);
    QCOMPARE(f.prompter.informed.size(), 1);
    QVERIFY2(f.prompter.informed.first().startsWith(messageStart),
             qPrintable(f.prompter.informed.first()));
    QCOMPARE(f.find<QLineEdit>("edt_DXCode")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DX_1")->text(), QString());
    QCOMPARE(f.find<QLabel>("lbl_DXKME")->text(), QString());
    // the record keeps the last security that was found
    QCOMPARE(f.context.currentQuote.code, QStringLiteral("sh600000"));
}

void TestMainWindow::buyThenHoldingDoubleClickOpensSell()
{
    Fixture f;
    f.clock.date = QDate::currentDate(); // the journal dates its rows by the real clock
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    f.find<QLineEdit>("edt_DXSL")->setText(QStringLiteral("200"));
    f.find<QTabWidget>("pg_DX")->setCurrentIndex(1);
    QTest::mouseClick(f.find<QPushButton>("btn_DXGR"), Qt::LeftButton);
    QCOMPARE(f.prompter.asked,
             QStringList{
                 QStringLiteral("请确认是否买入\rsz000001 平安银行 200 股 × 10.50 = 2100.00 元")});
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("买入成功!")});
    QCOMPARE(f.find<QLineEdit>("edt_DXCode")->text(), QString());
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QString());
    QCOMPARE(f.find<QTabWidget>("pg_DX")->currentIndex(), 0);
    QCOMPARE(f.ledger.scalar(QStringLiteral("SELECT YE FROM tAccount WHERE Code=1")),
             QStringLiteral("97900"));

    QAbstractItemModel *holdings = f.find<QTableView>("gd_CG")->model();
    QCOMPARE(holdings->rowCount(), 1); // the footer is under the grid, not a row of it
    QCOMPARE(f.find<QLabel>("gd_CG_Footer_0")->text(), QStringLiteral("记录数：1"));
    QCOMPARE(holdings->index(0, 0).data().toString(), QStringLiteral("000001"));
    QCOMPARE(holdings->index(0, 4).data().toString(), QStringLiteral("200"));
    QCOMPARE(holdings->index(0, 5).data().toString(), QStringLiteral("0")); // bought today
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("2100.00"));
    QAbstractItemModel *history = f.find<QTableView>("gd_DXList")->model();
    QCOMPARE(history->rowCount(), 1);
    QCOMPARE(history->index(0, 3).data().toString(), QStringLiteral("买入"));

    // double-clicking the holding carries its code into the sell tab
    QTableView *view = f.find<QTableView>("gd_CG");
    view->setCurrentIndex(holdings->index(0, 2));
    f.prompter.clear();
    f.window->accountPage(1)->holdingActivated();
    QCOMPARE(f.find<QTabWidget>("pg_DXJY")->currentIndex(), 1);
    QCOMPARE(f.find<QLineEdit>("edt_DXCode2")->text(), QStringLiteral("000001"));
    QCOMPARE(f.find<QLineEdit>("edt_DXName2")->text(), QStringLiteral("平安银行"));
    QCOMPARE(f.find<QLabel>("lbl_DXKMSL")->text(), QStringLiteral("0"));
    QVERIFY(f.prompter.informed.isEmpty());

    // T+1: nothing of today's buy can be sold
    f.find<QLineEdit>("edt_DXOutSL")->setText(QStringLiteral("100"));
    QTest::mouseClick(f.find<QPushButton>("btn_DXMC"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed,
             QStringList{QStringLiteral("对不起,卖出数量不能大于可卖数量(0)!")});
}

// Shares bought on an earlier day are sold through the sell tab; the holdings, the summary and
// the trade list follow.
void TestMainWindow::sellSharesOfAnEarlierDay()
{
    Fixture f;
    f.clock.date = QDate::currentDate();
    const QString earlier =
        QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd 10:00:00"));
    f.ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 1000, 10, 0,
                      earlier);
    f.ledger.exec(
        QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',1000,10)"));
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=90000 WHERE Code=1"));
    f.show();
    f.find<QTabWidget>("pg_DXJY")->setCurrentIndex(1);
    f.enterCode(QStringLiteral("edt_DXCode2"), QStringLiteral("000001"));
    QCOMPARE(f.find<QLabel>("lbl_DXKMSL")->text(), QStringLiteral("1000"));
    f.find<QLineEdit>("edt_DXOutSL")->setText(QStringLiteral("400"));
    QTest::mouseClick(f.find<QPushButton>("btn_DXMC"), Qt::LeftButton);
    QCOMPARE(f.prompter.asked,
             QStringList{
                 QStringLiteral("请确认是否卖出\rsz000001 平安银行 400 股 × 10.50 = 4200.00 元")});
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("卖出成功!")});
    QCOMPARE(f.find<QLineEdit>("edt_DXCode2")->text(), QString());
    QCOMPARE(f.find<QLabel>("lbl_DXKMSL")->text(), QString());

    QAbstractItemModel *holdings = f.find<QTableView>("gd_CG")->model();
    QCOMPARE(holdings->index(0, 4).data().toString(), QStringLiteral("600"));
    // (10.50 - 10) x 600 unrealised + (10.50 - 10) x 400 realised
    QCOMPARE(holdings->index(0, 7).data().toString(), QStringLiteral("500.00"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_YE")->text(), QStringLiteral("94200.00"));
    QAbstractItemModel *history = f.find<QTableView>("gd_DXList")->model();
    QCOMPARE(history->rowCount(), 2);
    QCOMPARE(history->index(1, 3).data().toString(), QStringLiteral("卖出"));
    QCOMPARE(history->index(1, 7).data().toString(), QStringLiteral("10"));
    QCOMPARE(history->index(1, 8).data().toString(), QStringLiteral("200"));
    QCOMPARE(f.ledger.scalar(QStringLiteral("SELECT SL FROM tStore WHERE CODE=1")),
             QStringLiteral("600"));
}

void TestMainWindow::holdingsKeepTheirRowsWhenTheListCannotBeRead()
{
    Fixture f;
    f.ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("  平安银行 "), 1, 1000, 10, 0,
                      QStringLiteral("2026-03-02 10:00:00"));
    f.show();
    QAbstractItemModel *holdings = f.find<QTableView>("gd_CG")->model();
    QCOMPARE(holdings->rowCount(), 1);
    QCOMPARE(holdings->index(0, 1).data().toString(), QStringLiteral("平安银行"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("10500.00"));

    f.ledger.exec(QStringLiteral("ALTER TABLE tJXC RENAME TO tJXC_gone"));
    QTest::mouseClick(f.find<QPushButton>("btn_DXSX"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed.size(), 1);
    QVERIFY(f.prompter.informed.at(0).startsWith(QStringLiteral("对不起,读取数据表失败!\r")));
    QCOMPARE(holdings->rowCount(), 1);
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("10500.00"));
    QVERIFY(f.find<QPushButton>("btn_DXSX")->isEnabled());
    // with the list unread there is nothing to export
    f.prompter.clear();
    QTest::mouseClick(f.find<QPushButton>("btn_DXSX_DC"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("当前无数据!")});
    QVERIFY(f.chooser.suggestions.isEmpty());
}

void TestMainWindow::enterMovesTheFocus()
{
    Fixture f;
    f.show();
    QApplication::setActiveWindow(f.window.get());
    auto *code = f.find<QLineEdit>("edt_DXCode");
    code->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return code->hasFocus(); }));
    code->setText(QStringLiteral("000001"));
    QTest::keyClick(code, Qt::Key_Return);
    QVERIFY(!code->hasFocus());
    // leaving the field committed the code
    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QStringLiteral("平安银行"));

    // quantity, Enter: on to 买入; Enter there places the order, as on any button
    auto *quantity = f.find<QLineEdit>("edt_DXSL");
    QVERIFY(quantity->hasFocus());
    quantity->setText(QStringLiteral("100"));
    QTest::keyClick(quantity, Qt::Key_Return);
    auto *buy = f.find<QPushButton>("btn_DXGR");
    QVERIFY(buy->hasFocus());
    QTest::keyClick(buy, Qt::Key_Return);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("买入成功!")});
    QCOMPARE(f.ledger.scalar(QStringLiteral("SELECT sl FROM tJXC WHERE GP='sz000001'")),
             QStringLiteral("100"));
    QVERIFY(code->hasFocus()); // ready for the next order
}

void TestMainWindow::exitAsksFirst()
{
    Fixture f;
    MainWindow &w = f.show();
    f.prompter.answers = {false};
    QTest::mouseClick(f.find<QPushButton>("btn_Exit"), Qt::LeftButton);
    QVERIFY(w.isVisible());
    QCOMPARE(f.prompter.asked, QStringList{QStringLiteral("请确认是否退出系统")});
    f.prompter.answers = {false};
    w.close();
    QVERIFY(w.isVisible());
    f.prompter.answers = {true};
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(f.prompter.asked.size(), 3);
}

// After the login the window shows at once; its first page fills after it has painted.
void TestMainWindow::windowPaintsBeforeItsPageFills()
{
    Fixture f;
    BusyIndicator busy;
    f.ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 100, 10, 0,
                      QStringLiteral("2026-03-02 10:00:00"));
    f.ledger.exec(
        QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',100,10)"));
    f.server.setDelay(300);

    f.window = std::make_unique<MainWindow>(f.context);
    PaintCounter counter;
    f.window->installEventFilter(&counter);
    int paintsWhenFilled = -1;
    connect(f.window.get(), &MainWindow::firstPageFilled, this,
            [&] { paintsWhenFilled = counter.paints; });
    f.window->show();
    QVERIFY(!f.window->firstPageOpened());
    QVERIFY(QTest::qWaitFor([&] { return f.window->firstPageOpened(); }, 10000));
    QVERIFY2(paintsWhenFilled > 0, "the page filled before the window was painted");
    auto *holdings = f.find<QTableView>(QStringLiteral("gd_CG"));
    QCOMPARE(holdings->model()->index(0, 0).data().toString(), QStringLiteral("000001"));
}

// While a quote is awaited the window repaints and the cursor says the program is busy;
// afterwards the cursor is the user's again.
void TestMainWindow::quoteWaitRepaintsUnderABusyCursor()
{
    Fixture f;
    BusyIndicator busy;
    f.show();
    f.server.setDelay(700);
    auto *caption = f.find<QLabel>(QStringLiteral("lbl_Caption"));
    PaintCounter counter;
    caption->installEventFilter(&counter);

    std::optional<Qt::CursorShape> cursorDuring;
    int paintsDuring = -1;
    QTimer::singleShot(300, this, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        cursorDuring = cursor ? cursor->shape() : Qt::ArrowCursor;
        caption->update();
    });
    QTimer::singleShot(500, this, [&] { paintsDuring = counter.paints; });
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));

    QCOMPARE(f.find<QLineEdit>("edt_DXName")->text(), QStringLiteral("平安银行"));
    QVERIFY2(cursorDuring.has_value(), "no event was handled during the wait");
    QCOMPARE(*cursorDuring, Qt::WaitCursor);
    QVERIFY2(paintsDuring > 0, "the window did not repaint during the wait");
    // the event loop goes idle: the work is done
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// The rules switched on for 中线操作 on the settings page: the buy panel shows the board's
// limits, the lots it can buy and the costs; 150 shares and an index are refused; the
// next day's sale shows its profit net of costs in the history and in the summary.
void TestMainWindow::tradeByTheRulesAsAUserWould()
{
    Fixture f;
    f.clock.date = QDate::currentDate();
    // a book around the latest price: the market orders walk it, 1,000 shares at each level
    auto withBook = [](const QString &price) {
        const double p = price.toDouble();
        QStringList fields{
            "浦发银行", "10.00",  "10.00",  price, price, price, QString::number(p - 0.01, 'f', 2),
            price,      "123456", "1234567"};
        for (int k = 1; k <= 5; ++k)
            fields << "1000" << QString::number(p - 0.01 * (k - 1), 'f', 2);
        for (int k = 1; k <= 5; ++k)
            fields << "1000" << QString::number(p + 0.01 * (k - 1), 'f', 2);
        return quoteReply("sh600000", fields);
    };
    f.server.setQuote("sh600000", withBook("10.00"));
    f.server.setQuote("sz399001", quoteReply("sz399001", {"深证成指", "9900", "9900", "9931.34"}));
    f.server.setQuote("sz300750",
                      quoteReply("sz300750", {"宁德时代", "100.00", "100.00", "101.00"}));
    f.show();

    f.window->openSettings();
    QCheckBox *rulesOn = f.find<QCheckBox>("chk_ZXRule");
    QCOMPARE(rulesOn->accessibleName(), QStringLiteral("按A股规则交易"));
    QVERIFY(!rulesOn->isChecked());
    QCOMPARE(f.find<QLineEdit>("edt_ZXRate")->text(), QStringLiteral("0.025"));
    QCOMPARE(f.find<QLineEdit>("edt_ZXMinFee")->text(), QStringLiteral("5"));
    QTest::mouseClick(rulesOn, Qt::LeftButton, {}, QPoint(6, rulesOn->height() / 2));
    QVERIFY(rulesOn->isChecked());
    f.prompter.clear();
    QTest::mouseClick(f.find<QPushButton>("btn_ZXRuleSave"), Qt::LeftButton);
    QCOMPARE(f.prompter.all, QStringList({"请确认是否保存交易规则", "保存成功!"}));
    QCOMPARE(f.ledger.scalar("SELECT Enabled FROM tRule WHERE Code=2"), QStringLiteral("1"));

    f.window->openAccount(2);
    f.prompter.clear();
    f.enterCode("edt_ZXCode", "300750");
    QCOMPARE(f.find<QLineEdit>("edt_ZX_1")->text(), QStringLiteral("120.00"));
    QCOMPARE(f.find<QLineEdit>("edt_ZX_2")->text(), QStringLiteral("80.00"));
    f.enterCode("edt_ZXCode", "600000");
    QCOMPARE(f.find<QLineEdit>("edt_ZX_1")->text(), QStringLiteral("11.00"));
    // 9900 shares cost 99025.74; 10000 would cost 100026
    QCOMPARE(f.find<QLabel>("lbl_ZXKML")->text(), QStringLiteral("9900"));
    f.find<QLineEdit>("edt_ZXSL")->setText("1000");
    QCOMPARE(f.find<QLabel>("lbl_ZXFY")->text(), QStringLiteral("预计费用: 5.10 元"));
    // by the rules 委托方式 starts at Shanghai's 最优五档即时成交剩余撤销: 卖一 holds them all
    QCOMPARE(f.find<QComboBox>("cmb_ZXWTFS")->currentText(),
             QStringLiteral("最优五档即时成交剩余撤销"));
    QTest::mouseClick(f.find<QPushButton>("btn_ZXGR"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{"买入成功!成交 1000 股,成交均价 10.000 元"});
    QCOMPARE(f.ledger.scalar("SELECT YE FROM tAccount WHERE Code=2"), QStringLiteral("89994.9"));
    QCOMPARE(f.find<QLineEdit>("edt_ZX_YE")->text(), QStringLiteral("89994.90"));
    QCOMPARE(f.find<QLabel>("lbl_ZXFY")->text(), QString()); // the panel was cleared

    f.prompter.clear();
    f.enterCode("edt_ZXCode", "600000");
    f.find<QLineEdit>("edt_ZXSL")->setText("150");
    QTest::mouseClick(f.find<QPushButton>("btn_ZXGR"), Qt::LeftButton);
    f.enterCode("edt_ZXCode", "399001");
    f.find<QLineEdit>("edt_ZXSL")->setText("1");
    QTest::mouseClick(f.find<QPushButton>("btn_ZXGR"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed,
             QStringList({"对不起,买入数量必须是100股的整数倍!", "对不起,指数不能交易!"}));
    // the panel said so at lookup, beside the button that stays
    QCOMPARE(f.find<QLabel>("lbl_ZXNotice")->text(), QStringLiteral("指数不能交易"));
    QVERIFY(f.find<QPushButton>("btn_ZXGR")->isVisible());
    f.enterCode("edt_ZXCode", "600000");
    QCOMPARE(f.find<QLabel>("lbl_ZXNotice")->text(), QString());
    QCOMPARE(f.ledger.scalar("SELECT COUNT(*) FROM tJXC"), QStringLiteral("1"));

    // the next day, at 11.00
    f.ledger.exec("UPDATE tJXC SET dtDate='" +
                  QDate::currentDate().addDays(-1).toString("yyyy-MM-dd 10:00:00") + "'");
    f.server.setQuote("sh600000", withBook("11.00"));
    f.prompter.clear();
    f.find<QTabWidget>("pg_ZXJY")->setCurrentIndex(1);
    f.enterCode("edt_ZXCode2", "600000");
    f.find<QLineEdit>("edt_ZXOutSL")->setText("1000");
    QCOMPARE(f.find<QLabel>("lbl_ZXFY2")->text(), QStringLiteral("预计费用: 10.61 元"));
    QTest::mouseClick(f.find<QPushButton>("btn_ZXMC"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{"卖出成功!成交 1000 股,成交均价 11.000 元"});
    QCOMPARE(f.ledger.scalar("SELECT YE FROM tAccount WHERE Code=2"), QStringLiteral("100984.29"));

    QAbstractItemModel *history = f.find<QTableView>("gd_ZXList")->model();
    QCOMPARE(history->columnCount(), 10);
    // at the window's smallest size every column is in sight, 费用 with its footer total too
    QCOMPARE(f.window->size(), QSize(986, 628));
    auto *historyView = f.find<QTableView>("gd_ZXList");
    f.find<QTabWidget>("pg_ZX")->setCurrentWidget(historyView->parentWidget());
    QApplication::processEvents();
    QVERIFY2(historyView->horizontalHeader()->length() <= historyView->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(historyView->horizontalHeader()->length())
                            .arg(historyView->viewport()->width())));
    QCOMPARE(history->headerData(9, Qt::Horizontal).toString(), QStringLiteral("费用"));
    QCOMPARE(history->index(0, 9).data().toString(), QStringLiteral("5.10"));
    QCOMPARE(history->index(1, 8).data().toString(), QStringLiteral("984.29"));
    QCOMPARE(history->index(1, 9).data().toString(), QStringLiteral("10.61"));
    QCOMPARE(history->index(2, 8).data().toString(), QStringLiteral("984.29"));
    QCOMPARE(history->index(2, 9).data().toString(), QStringLiteral("15.71"));
    QCOMPARE(f.find<QLineEdit>("edt_ZX_YKE")->text(), QStringLiteral("984.29"));

    // the other accounts still trade plainly and show no costs
    f.window->openAccount(1);
    QCOMPARE(f.find<QTableView>("gd_DXList")->model()->columnCount(), 9);
}

QTEST_MAIN(TestMainWindow)
#include "tst_ui_main.moc"
