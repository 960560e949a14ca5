// Orders at a price on the screen: the trade tab's type and price, the frozen figures in the
// panel and the summary, 委托查询 with its cancel, and a fill from a quote of the service.
#include "UiFixture.h"

#include "reports/WatchlistModel.h"
#include "trading/TradeMessages.h"
#include "trading/WaitingOrders.h"
#include "ui/AccountPage.h"
#include "ui/FigureLabel.h"
#include "ui/OrdersModel.h"
#include "ui/OrdersTab.h"
#include "ui/TradeTab.h"
#include "ui/WatchlistPage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace yanlan;
using namespace yanlan::test;

class TestUiOrders : public QObject
{
    Q_OBJECT

private slots:
    void limitBuyWaitsFreezesAndIsCancelled();
    void waitingOrderFillsFromTheFeed();
    void mislabelledBatchFillsNothingAndSaysWhich();
    void typedLimitPriceOutlivesTheQuoteFetchedAgain();
    void marketOrderByTheRulesWalksTheBook();
};

namespace {

// A buy of 1000 sz000001 at 10.40 on the first account, below 卖一 (10.50): it waits.
void placeWaitingBuy(Fixture &f)
{
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    auto *type = f.find<QComboBox>(QStringLiteral("cmb_DXWTFS"));
    auto *price = f.find<QDoubleSpinBox>(QStringLiteral("edt_DXWTJG"));
    QCOMPARE(type->accessibleName(), QStringLiteral("委托方式："));
    QCOMPARE(price->accessibleName(), QStringLiteral("委托价格："));
    QCOMPARE(type->currentText(), QStringLiteral("市价委托"));
    QVERIFY(!price->isEnabled());
    QCOMPARE(price->value(), 10.50); // 卖一
    QCOMPARE(price->singleStep(), 0.01);

    type->setCurrentIndex(1);
    QVERIFY(price->isEnabled());
    price->setValue(10.40);
    // what the cash buys at the limit price
    QCOMPARE(f.find<FigureLabel>(QStringLiteral("lbl_DXKML"))->text(), QStringLiteral("9615"));
    f.find<QLineEdit>(QStringLiteral("edt_DXSL"))->setText(QStringLiteral("1000"));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_DXGR")), Qt::LeftButton);
    QCOMPARE(f.prompter.informed.last(), msg::trade::OrderWaiting);
}

OrdersModel *ordersModel(Fixture &f)
{
    return f.window->accountPage(1)->ordersTab()->model();
}

} // namespace

void TestUiOrders::limitBuyWaitsFreezesAndIsCancelled()
{
    Fixture f;
    f.show();
    placeWaitingBuy(f);
    QCOMPARE(f.prompter.asked.last(),
             QStringLiteral("请确认是否买入\r限价委托 委托价格 10.40 元\rsz000001 平安银行 1000 股 "
                            "× 10.40 = 10400.00 元"));

    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DX_DJZJ"))->text(), QStringLiteral("10400.00"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DX_YE"))->text(), QStringLiteral("100000.00"));
    QCOMPARE(ordersModel(f)->dataRowCount(), 1);
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::State), QStringLiteral("已报"));
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::Price), QStringLiteral("10.40"));
    QCOMPARE(ordersModel(f)->displayText(1, OrdersModel::Gp), QStringLiteral("1 笔"));

    // the panels show what is left
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    QCOMPARE(f.find<FigureLabel>(QStringLiteral("lbl_DXKME"))->text(), QStringLiteral("89600.00"));

    // a double-click on the waiting order asks, No by default; No keeps it
    QTableView *grid = f.find<QTableView>(QStringLiteral("gd_DXWT"));
    f.prompter.clear();
    f.prompter.answers = {false};
    emit grid->doubleClicked(ordersModel(f)->index(0, 0));
    QCOMPARE(f.prompter.askedDefaultNo.size(), 1);
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::State), QStringLiteral("已报"));

    f.prompter.clear();
    grid->setCurrentIndex(ordersModel(f)->index(0, 0));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_DXCD")), Qt::LeftButton);
    QCOMPARE(f.prompter.askedDefaultNo.size(), 1);
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::State), QStringLiteral("已撤"));
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::Remark), QStringLiteral("用户撤单"));
    f.window->accountPage(1)->refreshHoldings();
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DX_DJZJ"))->text(), QStringLiteral("0.00"));
}

// The program's feed brings a quote that reaches the price: the order fills without a box,
// the grid and the bottom strip say so, and the panel on show spends what the fill cost while
// the quantity and 委托价格 the user typed stay.
void TestUiOrders::waitingOrderFillsFromTheFeed()
{
    Fixture f;
    f.show();
    placeWaitingBuy(f);
    f.prompter.clear();

    // the panel again, with a limit price and a quantity typed for the next order
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    QCOMPARE(f.find<FigureLabel>(QStringLiteral("lbl_DXKME"))->text(), QStringLiteral("89600.00"));
    f.find<QComboBox>(QStringLiteral("cmb_DXWTFS"))->setCurrentIndex(1);
    auto *price = f.find<QDoubleSpinBox>(QStringLiteral("edt_DXWTJG"));
    price->setValue(10.20);
    auto *quantity = f.find<QLineEdit>(QStringLiteral("edt_DXSL"));
    quantity->setText(QStringLiteral("300"));

    // 600 at 10.35 and 600 at 10.40 under the limit: 1000 fill at (600×10.35 + 400×10.40)/1000
    f.server.setQuote(
        QStringLiteral("sz000001"),
        quoteReply(QStringLiteral("sz000001"),
                   {QStringLiteral("平安银行"), QStringLiteral("10.00"), QStringLiteral("10.00"),
                    QStringLiteral("10.35"),    QStringLiteral("10.50"), QStringLiteral("10.30"),
                    QStringLiteral("10.34"),    QStringLiteral("10.35"), QStringLiteral("123456"),
                    QStringLiteral("1234567"),  QStringLiteral("500"),   QStringLiteral("10.34"),
                    QStringLiteral("500"),      QStringLiteral("10.33"), QStringLiteral("500"),
                    QStringLiteral("10.32"),    QStringLiteral("500"),   QStringLiteral("10.31"),
                    QStringLiteral("500"),      QStringLiteral("10.30"), QStringLiteral("600"),
                    QStringLiteral("10.35"),    QStringLiteral("600"),   QStringLiteral("10.40")}));
    QVERIFY(f.runFeedCycle());

    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::State), QStringLiteral("已成"));
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::FillPrice), QStringLiteral("10.370"));
    QVERIFY(f.prompter.all.isEmpty()); // no box
    auto *notice = f.find<QLabel>(QStringLiteral("lbl_Notice"));
    QCOMPARE(notice->text(),
             QStringLiteral("买入 sz000001 平安银行 1000 股 已成交,成交均价 10.370 元"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DX_YE"))->text(), QStringLiteral("89630.00"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DX_DJZJ"))->text(), QStringLiteral("0.00"));
    // 可用余额 is the cash after the fill, nothing frozen any more
    QCOMPARE(f.find<FigureLabel>(QStringLiteral("lbl_DXKME"))->text(), QStringLiteral("89630.00"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DXDJ"))->text(), QStringLiteral("10.35"));
    QCOMPARE(quantity->text(), QStringLiteral("300"));
    QCOMPARE(price->value(), 10.20);
}

// A quote too old when the order is placed is fetched again first: the limit price the user
// typed stays, the suggestion of the fresh quote does not replace it.
void TestUiOrders::typedLimitPriceOutlivesTheQuoteFetchedAgain()
{
    Fixture f;
    f.show();
    f.window->accountPage(1)->buyTab()->setMaxQuoteAge(0);
    placeWaitingBuy(f);
    QVERIFY(!QTest::currentTestFailed());
    QVERIFY2(f.prompter.asked.last().contains(QStringLiteral("限价委托 委托价格 10.40 元")),
             qPrintable(f.prompter.asked.last()));
    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::State), QStringLiteral("已报"));
}

// By the A-share rules 委托方式 lists the Shenzhen market types around 限价委托; a 最优五档
// market buy of more than 卖一 and 卖二 hold fills both at their prices, the question says the
// price is not known before, and 委托查询 shows the order 部撤 with what filled.
void TestUiOrders::marketOrderByTheRulesWalksTheBook()
{
    Fixture f;
    f.ledger.exec(QStringLiteral("INSERT INTO tRule (Code,Enabled,CommissionRate,MinCommission,"
                                 "SessionsOnly) VALUES (1,1,0.00025,5,0)"));
    QStringList fields{
        QStringLiteral("平安银行"), QStringLiteral("10.00"), QStringLiteral("10.00"),
        QStringLiteral("10.50"),    QStringLiteral("10.60"), QStringLiteral("10.30"),
        QStringLiteral("10.49"),    QStringLiteral("10.50"), QStringLiteral("123456"),
        QStringLiteral("1234567"),  QStringLiteral("500"),   QStringLiteral("10.49")};
    for (int k = 1; k < 5; ++k)
        fields << QString() << QString();
    fields << QStringLiteral("300") << QStringLiteral("10.50") << QStringLiteral("500")
           << QStringLiteral("10.51");
    for (int k = 3; k <= 5; ++k) // nothing further up
        fields << QString() << QString();
    f.server.setQuote(QStringLiteral("sz000001"), quoteReply(QStringLiteral("sz000001"), fields));
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    auto *type = f.find<QComboBox>(QStringLiteral("cmb_DXWTFS"));
    QStringList kinds;
    for (int i = 0; i < type->count(); ++i)
        kinds << type->itemText(i);
    QCOMPARE(
        kinds,
        (QStringList{QStringLiteral("对手方最优价格"), QStringLiteral("限价委托"),
                     QStringLiteral("最优五档即时成交剩余撤销"), QStringLiteral("即时成交剩余撤销"),
                     QStringLiteral("全额成交或撤销"), QStringLiteral("本方最优价格")}));
    type->setCurrentIndex(2);
    QVERIFY(!f.find<QDoubleSpinBox>(QStringLiteral("edt_DXWTJG"))->isEnabled());
    f.find<QLineEdit>(QStringLiteral("edt_DXSL"))->setText(QStringLiteral("1000"));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_DXGR")), Qt::LeftButton);

    QVERIFY(f.prompter.asked.last().contains(QStringLiteral("市价委托 最优五档即时成交剩余撤销")));
    QVERIFY(f.prompter.asked.last().contains(QStringLiteral("成交价格事先无法确定")));
    QCOMPARE(f.prompter.informed.last(),
             QStringLiteral("买入成功!成交 800 股,成交均价 10.506 元;其余 200 股已撤销"));
    QCOMPARE(f.ledger.scalar(QStringLiteral("SELECT group_concat(sl||'@'||dj,' ') FROM tJXC")),
             QStringLiteral("300@10.5 500@10.51"));
    OrdersModel *grid = ordersModel(f);
    QCOMPARE(grid->displayText(0, OrdersModel::Kind), QStringLiteral("最优五档即时成交剩余撤销"));
    QCOMPARE(grid->displayText(0, OrdersModel::FilledQuantity), QStringLiteral("800"));
    QCOMPARE(grid->displayText(0, OrdersModel::FillPrice), QStringLiteral("10.506"));
    QCOMPARE(grid->displayText(0, OrdersModel::State), QStringLiteral("部撤"));
}

// A quote service (or a proxy before it) whose batch reply gives each line the code of another
// security: 平安银行's line carries 浦发银行's figures, 浦发银行's 中国平安's, 中国平安's
// 平安银行's. A waiting buy of 平安银行 at 10.40 would fill at once at 浦发银行's 8.20. Nothing
// fills, the watchlist keeps each security's own last figures, and the status line names the codes.
void TestUiOrders::mislabelledBatchFillsNothingAndSaysWhich()
{
    Fixture f;
    const QString pingan = QStringLiteral("sz000001"), pufa = QStringLiteral("sh600000"),
                  pingAnInsurance = QStringLiteral("sh601318");
    auto figures = [](const QString &name, const QString &prevClose, const QString &price) {
        return QStringList{name, prevClose, prevClose, price, price, price, price, price};
    };
    f.server.setQuote(
        pingAnInsurance,
        quoteReply(pingAnInsurance, figures(QStringLiteral("中国平安"), "64.00", "64.00")));
    f.show();
    placeWaitingBuy(f); // 1000 平安银行 at 10.40, a tick below 卖一
    f.window->openWatchlist();
    auto *field = f.find<QLineEdit>(QStringLiteral("edt_WatchAdd"));
    for (const char *code : {"000001", "600000", "sh601318"}) {
        field->setText(QString::fromLatin1(code));
        QTest::keyClick(field, Qt::Key_Return);
    }
    // (a cycle asked for earlier may still be on its way, without the codes just added)
    QVERIFY(f.runFeedCycle());
    QVERIFY(f.runFeedCycle());
    const WatchlistModel *grid = f.window->watchlistPage()->model();
    const QStringList pricesBefore{grid->displayText(0, WatchlistModel::Price),
                                   grid->displayText(1, WatchlistModel::Price),
                                   grid->displayText(2, WatchlistModel::Price)};
    QCOMPARE(pricesBefore, (QStringList{"10.50", "8.20", "64.00"}));
    f.ledger.takeStatements();
    f.prompter.clear();

    // every line under the code of the security before it in the list
    f.server.setQuote(pingan,
                      quoteReply(pingan, figures(QStringLiteral("浦发银行"), "8.00", "8.20")));
    f.server.setQuote(pufa,
                      quoteReply(pufa, figures(QStringLiteral("中国平安"), "64.00", "63.95")));
    f.server.setQuote(
        pingAnInsurance,
        quoteReply(pingAnInsurance, figures(QStringLiteral("平安银行"), "10.00", "10.30")));
    // a cycle the watchlist asked for before the replies changed may be the one that ends first:
    // the second is one that asked the changed replies
    QVERIFY(f.runFeedCycle());
    QVERIFY(f.runFeedCycle());
    QVERIFY(f.runFeedCycle());

    QCOMPARE(ordersModel(f)->displayText(0, OrdersModel::State), QStringLiteral("已报"));
    QCOMPARE(f.ledger.scalar(QStringLiteral("SELECT COUNT(*) FROM tJXC")), QStringLiteral("0"));
    QCOMPARE((QStringList{grid->displayText(0, WatchlistModel::Price),
                          grid->displayText(1, WatchlistModel::Price),
                          grid->displayText(2, WatchlistModel::Price)}),
             pricesBefore);
    QCOMPARE(grid->displayText(1, WatchlistModel::Name), QStringLiteral("浦发银行"));
    const QString status = f.find<QLabel>(QStringLiteral("lbl_WatchStatus"))->text();
    QVERIFY2(status.startsWith(QStringLiteral("行情未更新:行情与所询证券不符(")),
             qPrintable(status));
    for (const QString &code : {pingan, pufa, pingAnInsurance})
        QVERIFY2(status.contains(code), qPrintable(status));
    // the rows say so themselves
    const QModelIndex row = f.window->watchlistPage()->view()->model()->index(1, 0);
    QVERIFY2(row.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("行情未更新:")),
             qPrintable(row.data(Qt::ToolTipRole).toString()));
    QVERIFY(f.prompter.all.isEmpty());

    // the service mends its ways: the figures move again, the marks go
    f.server.setQuote(pingan,
                      quoteReply(pingan, figures(QStringLiteral("平安银行"), "10.00", "10.45")));
    f.server.setQuote(pufa, quoteReply(pufa, figures(QStringLiteral("浦发银行"), "8.00", "8.10")));
    f.server.setQuote(
        pingAnInsurance,
        quoteReply(pingAnInsurance, figures(QStringLiteral("中国平安"), "64.00", "64.10")));
    // (a cycle asked for earlier may still be on its way with the old replies)
    QVERIFY(f.runFeedCycle());
    QVERIFY(f.runFeedCycle());
    QCOMPARE(grid->displayText(1, WatchlistModel::Price), QStringLiteral("8.10"));
    QVERIFY(row.data(Qt::ToolTipRole).toString().isEmpty());
    QVERIFY(f.find<QLabel>(QStringLiteral("lbl_WatchStatus"))
                ->text()
                .startsWith(QStringLiteral("行情更新于")));
}

QTEST_MAIN(TestUiOrders)
#include "tst_ui_orders.moc"
