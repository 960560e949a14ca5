// The 自选股 page and the quote panel as the feed keeps them fresh, driven offscreen.
#include "UiFixture.h"

#include "reports/WatchlistModel.h"
#include "ui/AccountPage.h"
#include "ui/TradeTab.h"
#include "ui/WatchlistPage.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace yanlan;
using namespace yanlan::test;

namespace {

void serveQuote(Fixture &f, const QString &code, const QString &name, const QString &prevClose,
                const QString &price)
{
    f.server.setQuote(code, quoteReply(code, {name, prevClose, prevClose, price}));
}

QStringList gridColumn(WatchlistPage *page, int column)
{
    QStringList texts;
    for (int row = 0; row < page->model()->dataRowCount(); ++row)
        texts << page->model()->displayText(row, column);
    return texts;
}

} // namespace

class TestLiveScreens : public QObject
{
    Q_OBJECT
private slots:
    void addAndRemoveAsAPersonDoes_data();
    void addAndRemoveAsAPersonDoes();
    void listIsTheLedgersAndOutlivesTheWindow();
    void figuresFollowTheFeedWhileShown();
    void headerClicksSortAndGiveTheOrderBack();
    void contextMenuTradesInAnAccount_data();
    void contextMenuTradesInAnAccount();
    void exportWritesTheGrid();
    void panelFollowsTheFeedWithoutTouchingTheQuantity();
    void staleQuoteIsFetchedAgainBeforeTheQuestion_data();
    void staleQuoteIsFetchedAgainBeforeTheQuestion();
    void minimisedWindowFetchesNothing();
    void holdingsFollowTheFeed();
    void priceMovingDuringTheQuestionIsNotBooked();
};

void TestLiveScreens::addAndRemoveAsAPersonDoes_data()
{
    QTest::addColumn<QStringList>("typed"); // each followed by Enter
    QTest::addColumn<QStringList>("codes"); // the grid afterwards
    QTest::addColumn<QStringList>("informed");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("selectedRow");

    const QString notFound = QStringLiteral("股票代码没有被发现，请检查股票代码!");
    QTest::newRow("by code and by prefixed code")
        << QStringList{"000001", "SH600000"} << QStringList{"000001", "600000"} << QStringList{}
        << "" << 1;
    QTest::newRow("already there: selected, not added")
        << QStringList{"000001", "600000", "sz000001"} << QStringList{"000001", "600000"}
        << QStringList{} << "" << 0;
    QTest::newRow("unknown code: said so, field kept")
        << QStringList{"000001", "999999"} << QStringList{"000001"} << QStringList{notFound}
        << "999999" << 0;
    QTest::newRow("not a code") << QStringList{"浦发x"} << QStringList{}
                                << QStringList{"对不起,请输入六位证券代码!"} << "浦发x" << -1;
}

void TestLiveScreens::addAndRemoveAsAPersonDoes()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, informed);
    QFETCH(QString, fieldAfter);
    QFETCH(int, selectedRow);

    Fixture f;
    f.show();
    QTest::mouseClick(f.find<QPushButton>("btn_Watch"), Qt::LeftButton);
    auto *page = f.window->watchlistPage();
    QCOMPARE(f.window->currentPageName(), QStringLiteral("Watch"));
    auto *field = f.find<QLineEdit>("edt_WatchAdd");
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->accessibleName(), QStringLiteral("添加自选："));
    for (const QString &text : typed) {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QCOMPARE(gridColumn(page, WatchlistModel::Code), codes);
    QCOMPARE(f.prompter.informed, informed);
    QCOMPARE(field->text(), fieldAfter);
    // Enter adds and leaves the keyboard in the field for the next code
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(page->view()->currentIndex().isValid() ? page->view()->currentIndex().row() : -1,
             selectedRow);
    if (!codes.isEmpty())
        QCOMPARE(page->model()->displayText(0, WatchlistModel::Price), QStringLiteral("10.50"));

    // Delete takes the selected row off the list, in the ledger too
    if (selectedRow >= 0) {
        page->view()->setFocus();
        QTest::keyClick(page->view(), Qt::Key_Delete);
        QCOMPARE(page->model()->dataRowCount(), codes.size() - 1);
        QCOMPARE(f.ledger.scalar("SELECT COUNT(*) FROM tWatch"), QString::number(codes.size() - 1));
    }
}

void TestLiveScreens::listIsTheLedgersAndOutlivesTheWindow()
{
    Fixture f;
    serveQuote(f, "sz300750", "宁德时代", "200.00", "210.00");
    f.show();
    f.window->openWatchlist();
    auto *field = f.find<QLineEdit>("edt_WatchAdd");
    for (const char *code : {"300750", "600000", "000001"}) {
        field->setText(code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QMenu *menu = f.window->watchlistPage()->contextMenuFor(1);
    QAction *remove = menu->actions().value(0);
    QCOMPARE(remove->text(), QStringLiteral("删除自选"));
    remove->trigger();
    QTRY_COMPARE(f.window->watchlistPage()->model()->dataRowCount(), 2);

    // the next run of the program finds the list as it was left
    f.window.reset();
    f.show();
    f.window->openWatchlist();
    QCOMPARE(gridColumn(f.window->watchlistPage(), WatchlistModel::Code),
             (QStringList{"300750", "000001"}));
    QCOMPARE(gridColumn(f.window->watchlistPage(), WatchlistModel::Name),
             (QStringList{"宁德时代", "平安银行"}));
}

void TestLiveScreens::figuresFollowTheFeedWhileShown()
{
    Fixture f;
    f.show();
    f.window->openWatchlist();
    auto *page = f.window->watchlistPage();
    auto *field = f.find<QLineEdit>("edt_WatchAdd");
    field->setText("000001");
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(f.runFeedCycle());

    serveQuote(f, "sz000001", "平安银行", "10.00", "9.80");
    QVERIFY(f.runFeedCycle());
    QCOMPARE(page->model()->displayText(0, WatchlistModel::Price), QStringLiteral("9.80"));
    QCOMPARE(page->model()->displayText(0, WatchlistModel::ChangePercent), QStringLiteral("-2.00"));
    const QModelIndex price = page->view()->model()->index(0, WatchlistModel::Price);
    QCOMPARE(price.data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x80, 0x00));
    auto *status = f.find<QLabel>("lbl_WatchStatus");
    QVERIFY2(status->text().startsWith(QStringLiteral("行情更新于")), qPrintable(status->text()));

    // the service fails: the figures stay, the status line says why, no box
    f.server.setReply("/list=sz000001", 503, "busy");
    QVERIFY(f.runFeedCycle());
    QCOMPARE(page->model()->displayText(0, WatchlistModel::Price), QStringLiteral("9.80"));
    QVERIFY2(status->text().contains(QStringLiteral("HTTP 503")), qPrintable(status->text()));
    QVERIFY(f.prompter.informed.isEmpty());

    // another page shown: the list is no longer asked for
    f.window->openAccount(1);
    QVERIFY(!f.feed->subscribedCodes().contains("sz000001"));
}

void TestLiveScreens::headerClicksSortAndGiveTheOrderBack()
{
    Fixture f;
    serveQuote(f, "sz300750", "宁德时代", "200.00", "100.10");
    f.show();
    f.window->openWatchlist();
    auto *page = f.window->watchlistPage();
    auto *field = f.find<QLineEdit>("edt_WatchAdd");
    for (const char *code : {"600000", "300750", "000001"}) { // 8.20, 100.10, 10.50
        field->setText(code);
        QTest::keyClick(field, Qt::Key_Return);
    }
    QHeaderView *header = page->view()->horizontalHeader();
    auto clickHeader = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    const QStringList userOrder{"600000", "300750", "000001"};
    clickHeader(WatchlistModel::Price);
    QCOMPARE(gridColumn(page, WatchlistModel::Code), (QStringList{"600000", "000001", "300750"}));
    clickHeader(WatchlistModel::Price);
    QCOMPARE(gridColumn(page, WatchlistModel::Code), (QStringList{"300750", "000001", "600000"}));
    clickHeader(WatchlistModel::Price);
    QCOMPARE(gridColumn(page, WatchlistModel::Code), userOrder);
}

void TestLiveScreens::contextMenuTradesInAnAccount_data()
{
    QTest::addColumn<int>("side"); // 0 买入, 1 卖出
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("codeField");
    QTest::newRow("buy in the second account") << 0 << 2 << "edt_ZXCode";
    QTest::newRow("sell in the third account") << 1 << 3 << "edt_CXCode2";
}

void TestLiveScreens::contextMenuTradesInAnAccount()
{
    QFETCH(int, side);
    QFETCH(int, digit);
    QFETCH(QString, codeField);

    Fixture f;
    f.show();
    f.window->openWatchlist();
    auto *field = f.find<QLineEdit>("edt_WatchAdd");
    field->setText("600000");
    QTest::keyClick(field, Qt::Key_Return);
    QMenu *menu = f.window->watchlistPage()->contextMenuFor(0);
    QMenu *sub = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->text() == (side == 0 ? QStringLiteral("买入") : QStringLiteral("卖出")))
            sub = action->menu();
    }
    QVERIFY(sub);
    QCOMPARE(sub->actions().size(), 3);
    QCOMPARE(sub->actions().at(digit - 1)->text(), AccountCode(digit).defaultTitle());
    sub->actions().at(digit - 1)->trigger();

    QTRY_COMPARE(f.window->currentPageName(), AccountCode(digit).prefix());
    QCOMPARE(f.find<CommitLineEdit>(codeField)->text(), QStringLiteral("600000"));
    const QString prefix = AccountCode(digit).prefix();
    QCOMPARE(
        f.find<QLineEdit>(QStringLiteral("edt_%1Name%2").arg(prefix, side == 0 ? "" : "2"))->text(),
        QStringLiteral("浦发银行"));
}

void TestLiveScreens::exportWritesTheGrid()
{
    Fixture f;
    QTemporaryDir dir;
    f.chooser.answer = dir.filePath("list");
    f.show();
    f.window->openWatchlist();
    QTest::mouseClick(f.find<QPushButton>("btn_WatchExport"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("当前无数据!")});
    auto *field = f.find<QLineEdit>("edt_WatchAdd");
    field->setText("000001");
    QTest::keyClick(field, Qt::Key_Return);
    f.prompter.clear();
    QTest::mouseClick(f.find<QPushButton>("btn_WatchExport"), Qt::LeftButton);
    QCOMPARE(f.prompter.informed, QStringList{QStringLiteral("导出完成!")});
    QCOMPARE(f.chooser.suggestions.last(), QStringLiteral("自选股_20260331"));
    QVERIFY(QFileInfo(dir.filePath("list.xls")).size() > 0);
}

void TestLiveScreens::panelFollowsTheFeedWithoutTouchingTheQuantity()
{
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001")); // 10.00 -> 10.50
    auto *quantity = f.find<QLineEdit>("edt_DXSL");
    quantity->setFocus();
    QTest::keyClicks(quantity, "300");
    quantity->setCursorPosition(1);

    serveQuote(f, "sz000001", "平安银行", "10.00", "10.80");
    QVERIFY(f.runFeedCycle());
    QCOMPARE(f.find<QLineEdit>("edt_DXDJ")->text(), QStringLiteral("10.8"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_3")->text(), QStringLiteral("0.80")); // change
    QCOMPARE(f.find<QLineEdit>("edt_DX_6")->text(), QStringLiteral("8.00")); // change %
    QCOMPARE(f.find<QLabel>("lbl_DXKML")->text(), QStringLiteral("9259"));   // 100000 / 10.8
    QCOMPARE(f.context.currentQuote.price, 10.8);
    QCOMPARE(quantity->text(), QStringLiteral("300"));
    QCOMPARE(quantity->cursorPosition(), 1);
    QCOMPARE(QApplication::focusWidget(), quantity);
    QCOMPARE(f.find<QLineEdit>("edt_DXDJ")->property("trend").toInt(), 1);

    serveQuote(f, "sz000001", "平安银行", "10.00", "9.70");
    QVERIFY(f.runFeedCycle());
    QCOMPARE(f.find<QLineEdit>("edt_DXDJ")->text(), QStringLiteral("9.7"));
    QCOMPARE(f.find<QLineEdit>("edt_DXDJ")->property("trend").toInt(), -1);
    QCOMPARE(f.find<QLabel>("lbl_DXKML")->text(), QStringLiteral("10309"));
    QCOMPARE(quantity->text(), QStringLiteral("300"));
    QCOMPARE(QApplication::focusWidget(), quantity);

    // an emptied panel is no longer fed
    f.enterCode(QStringLiteral("edt_DXCode"), QString());
    QVERIFY(f.feed->subscribedCodes().isEmpty());
}

void TestLiveScreens::staleQuoteIsFetchedAgainBeforeTheQuestion_data()
{
    QTest::addColumn<bool>("stale");
    QTest::addColumn<QString>("bookedPrice");
    QTest::newRow("fresh quote: booked as shown") << false << "10.5";
    QTest::newRow("stale quote: fetched again, booked as asked") << true << "10.4";
}

void TestLiveScreens::staleQuoteIsFetchedAgainBeforeTheQuestion()
{
    QFETCH(bool, stale);
    QFETCH(QString, bookedPrice);

    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001")); // 10.50
    auto *tab = f.window->accountPage(1)->buyTab();
    tab->setMaxQuoteAge(stale ? 100 : 60000);
    QTest::qWait(200);
    // the service has moved on since the lookup; the feed is off
    serveQuote(f, "sz000001", "平安银行", "10.00", "10.40");
    f.find<QLineEdit>("edt_DXSL")->setText("100");
    f.prompter.answers = {true};
    QTest::mouseClick(f.find<QPushButton>("btn_DXGR"), Qt::LeftButton);

    QCOMPARE(f.prompter.asked.size(), 1);
    QVERIFY2(f.prompter.asked.at(0).contains(bookedPrice), qPrintable(f.prompter.asked.at(0)));
    QCOMPARE(f.ledger.scalar("SELECT dj FROM tJXC WHERE GP='sz000001'"), bookedPrice);
}

void TestLiveScreens::minimisedWindowFetchesNothing()
{
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    f.window->setWindowState(Qt::WindowMinimized);
    QVERIFY(f.feed->isPaused());
    f.server.clearLog();
    f.feed->setIntervalSeconds(1);
    QTest::qWait(1500);
    QCOMPARE(f.server.requestCount(), 0);
    f.window->setWindowState(Qt::WindowNoState);
    QVERIFY(!f.feed->isPaused());
    QVERIFY(QTest::qWaitFor([&] { return f.server.requestCount() > 0; }, 3000));
}

void TestLiveScreens::holdingsFollowTheFeed()
{
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001")); // 10.50
    f.find<QLineEdit>("edt_DXSL")->setText("100");
    QTest::mouseClick(f.find<QPushButton>("btn_DXGR"), Qt::LeftButton);
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("1050.00"));
    const QString recorded = f.ledger.scalar("SELECT MarketValue FROM tDaily WHERE Code=1");
    QCOMPARE(recorded, QStringLiteral("1050"));
    f.prompter.clear();

    // the feed moves the price: grid, market value and profit follow; the day's record
    // was written by the order a moment ago and is not written again at every tick
    serveQuote(f, "sz000001", "平安银行", "10.00", "11.00");
    QVERIFY(f.runFeedCycle());
    auto *grid = f.find<QTableView>("gd_CG");
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("11"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("1100.00"));
    QCOMPARE(f.find<QLineEdit>("edt_DX_YKE")->text(), QStringLiteral("50.00"));
    QCOMPARE(f.ledger.scalar("SELECT MarketValue FROM tDaily WHERE Code=1"), recorded);

    // a failing service leaves the figures as they were, without a box
    f.server.setReply("/list=sz000001", 503, "busy");
    f.server.setReply("/list=sz000001,sh000300", 503, "busy");
    QVERIFY(f.runFeedCycle());
    QCOMPARE(f.find<QLineEdit>("edt_DX_SZ")->text(), QStringLiteral("1100.00"));
    QVERIFY(f.prompter.informed.isEmpty());
}

// Answers Yes, but only after the feed has run a cycle that moved the price, as it does
// while a real question box waits for the user.
class SlowToAnswer : public Prompter
{
public:
    explicit SlowToAnswer(std::function<void()> meanwhile) : m_meanwhile(std::move(meanwhile)) {}
    void inform(const QString &text) override { informed << text; }
    bool confirm(const QString &text) override
    {
        asked << text;
        m_meanwhile();
        return true;
    }
    QStringList informed;
    QStringList asked;

private:
    std::function<void()> m_meanwhile;
};

void TestLiveScreens::priceMovingDuringTheQuestionIsNotBooked()
{
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001")); // 10.50
    f.find<QLineEdit>("edt_DXSL")->setText("100");
    bool moved = false;
    SlowToAnswer prompter([&] {
        serveQuote(f, "sz000001", "平安银行", "10.00", "10.90");
        moved = f.runFeedCycle();
    });
    f.context.prompter = &prompter;
    QTest::mouseClick(f.find<QPushButton>("btn_DXGR"), Qt::LeftButton);
    f.context.prompter = &f.prompter;

    QVERIFY(moved);
    QCOMPARE(prompter.asked.size(), 1);
    QVERIFY2(prompter.asked.at(0).contains(QStringLiteral("10.5")),
             qPrintable(prompter.asked.at(0)));
    QCOMPARE(f.ledger.scalar("SELECT dj FROM tJXC WHERE GP='sz000001'"), QStringLiteral("10.5"));
    QCOMPARE(f.ledger.scalar("SELECT je FROM tJXC WHERE GP='sz000001'"), QStringLiteral("1050"));
}

QTEST_MAIN(TestLiveScreens)
#include "tst_ui_live.moc"
