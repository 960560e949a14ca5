// The list of matches under the code fields of the buy and sell tabs, driven by the keyboard
// and the mouse as a person does, over the shipped list and a quote server on loopback.
#include "UiFixture.h"

#include "common/Messages.h"
#include "ui/StockLookupPopup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTabWidget>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// The window open on the first account with the buy or the sell tab shown and its code
// field taking the typing.
struct LookupFixture : Fixture
{
    // Registers the index quote, shows the window and activates it, then picks the fields of the
    // chosen tab. Keys are sent to QApplication::focusWidget(), which is null unless the window is
    // active, so setup aborts with qFatal when activation fails or no popup is found.
    explicit LookupFixture(bool sellTab)
    {
        server.setQuote(QStringLiteral("sh000001"),
                        quoteReply(QStringLiteral("sh000001"),
                                   {QStringLiteral("上证指数"), QStringLiteral("3400.00"),
                                    QStringLiteral("3400.00"), QStringLiteral("3410.00")}));
        show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
        if (sellTab)
            find<QTabWidget>(QStringLiteral("pg_DXJY"))->setCurrentIndex(1);
        code = find<CommitLineEdit>(sellTab ? QStringLiteral("edt_DXCode2")
                                            : QStringLiteral("edt_DXCode"));
        nameField =
            find<QLineEdit>(sellTab ? QStringLiteral("edt_DXName2") : QStringLiteral("edt_DXName"));
        quantity =
            find<QLineEdit>(sellTab ? QStringLiteral("edt_DXOutSL") : QStringLiteral("edt_DXSL"));
        code->setFocus();
        // The popup is searched for among all descendants of the code field.
        popup = code->findChild<StockLookupPopup *>();
        if (!popup)
            qFatal("no list under the code field");
        // Clearing the log after setup means requestedTargets() reports only what the test itself
        // caused.
        server.clearLog();
    }

    // keys go where the keyboard sends them: to the widget with the focus
    void type(const QString &text)
    {
        for (const QChar c : text) { // Chinese characters as an input method hands them over
            // Characters below 0x80 are sent as key clicks. Other characters are sent as text with
            // Key_unknown, since an input method commits text without a key code.
            if (c.unicode() < 0x80)
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                    QString(c), Qt::NoModifier);
        }
    }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

    QStringList rows() const
    {
        QStringList texts;
        const QAbstractItemModel *model = listView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, 0).data(Qt::AccessibleTextRole).toString();
        return texts;
    }
    QAbstractItemView *listView() const { return popup->findChild<QAbstractItemView *>(); }

    CommitLineEdit *code = nullptr;
    QLineEdit *nameField = nullptr;
    QLineEdit *quantity = nullptr;
    StockLookupPopup *popup = nullptr;
};

} // namespace

class TestStockLookup : public QObject
{
    Q_OBJECT
private slots:
    void typingListsTheMatches();
    void takingAMatchLooksItUp_data();
    void takingAMatchLooksItUp();
    void sixDigitsAndEnterAsBefore_data();
    void sixDigitsAndEnterAsBefore();
    void escapeClosesTheList();
    void clickTakesARow();
};

void TestStockLookup::typingListsTheMatches()
{
    LookupFixture f(false);
    f.type(QStringLiteral("pf"));
    QVERIFY(f.popup->isVisible());
    // Two initials already give matches, but no more than ten rows are listed.
    QVERIFY(f.rows().size() <= 10);
    f.type(QStringLiteral("yh"));
    // the rows are read out as code, name and initials
    QCOMPARE(f.rows().value(0), QStringLiteral("600000 浦发银行 PFYH"));
    // The first match is current as soon as the list opens, so Enter alone takes it.
    QCOMPARE(f.popup->currentRow(), 0);
    QVERIFY(!f.popup->accessibleName().isEmpty());
    // the typing stays in the field
    QCOMPARE(QApplication::focusWidget(), f.code);
    QCOMPARE(f.code->text(), QStringLiteral("pfyh"));

    // Selecting all first makes the typing replace the field. Six Q's match nothing, so the list
    // closes.
    f.code->selectAll();
    f.type(QStringLiteral("QQQQQQ"));
    QVERIFY(!f.popup->isVisible());
    QVERIFY(f.server.requestedTargets().isEmpty()); // nothing is looked up while typing
}

void TestStockLookup::takingAMatchLooksItUp_data()
{
    QTest::addColumn<bool>("sellTab");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys"); // before Enter
    QTest::addColumn<QString>("code");    // the field afterwards
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("initials, the first match")
        << false << "pfyh" << QList<int>{} << "600000"
        << "浦发银行" << QStringList{"/list=sz600000", "/list=sh600000"};
    QTest::newRow("part of a name, on the sell tab")
        << true << "浦发" << QList<int>{} << "600000"
        << "浦发银行" << QStringList{"/list=sz600000", "/list=sh600000"};
    QTest::newRow("another reading") << false << "PAYX" << QList<int>{} << "000001"
                                     << "平安银行" << QStringList{"/list=sz000001"};
    // "000001" lists the stock first and the index second. Down moves to the index, so the field
    // gets its code with the market, "sh000001".
    QTest::newRow("the index below the stock: down, Enter")
        << false << "000001" << QList<int>{Qt::Key_Down} << "sh000001"
        << "上证指数" << QStringList{"/list=sh000001"};
    QTest::newRow("down and up again")
        << false << "000001" << QList<int>{Qt::Key_Down, Qt::Key_Up} << "000001"
        << "平安银行" << QStringList{"/list=sz000001"};
    // A code typed with its market prefix still finds the stock, and the field is left holding the
    // bare code.
    QTest::newRow("a code with its market")
        << false << "sh600000" << QList<int>{} << "600000"
        << "浦发银行" << QStringList{"/list=sz600000", "/list=sh600000"};
}

void TestStockLookup::takingAMatchLooksItUp()
{
    QFETCH(bool, sellTab);
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, requests);
    LookupFixture f(sellTab);
    f.type(typed);
    QVERIFY(f.popup->isVisible());
    for (int key : keys)
        f.press(Qt::Key(key));
    QVERIFY(f.popup->isVisible());
    f.press(Qt::Key_Return);

    QVERIFY(!f.popup->isVisible());
    QCOMPARE(f.code->text(), code);
    QCOMPARE(f.nameField->text(), name);
    QCOMPARE(f.server.requestedTargets(), requests);
    // on to the quantity, as Enter on a code always went
    QCOMPARE(QApplication::focusWidget(), f.quantity);
    QVERIFY(f.prompter.informed.isEmpty());
}

void TestStockLookup::sixDigitsAndEnterAsBefore_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("Shanghai") << "600000"
                              << "浦发银行" << QStringList{"/list=sz600000", "/list=sh600000"};
    QTest::newRow("digits an index shares: the stock")
        << "000001"
        << "平安银行" << QStringList{"/list=sz000001"};
    // The rows expect the sz market to be asked first and sh only when no name came back: 000001
    // stops after sz, while 600000 and 999999 go on to sh.
    QTest::newRow("not in the list") << "999999"
                                     << "" << QStringList{"/list=sz999999", "/list=sh999999"};
}

void TestStockLookup::sixDigitsAndEnterAsBefore()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QFETCH(QStringList, requests);
    LookupFixture f(false);
    f.type(typed);
    f.press(Qt::Key_Return);
    QVERIFY(!f.popup->isVisible());
    QCOMPARE(f.server.requestedTargets(), requests);
    QCOMPARE(f.nameField->text(), name);
    if (name.isEmpty()) { // not found: the message, the field emptied and back in it
        QCOMPARE(f.prompter.informed, QStringList{msg::QuoteNotFound});
        QCOMPARE(f.code->text(), QString());
        QCOMPARE(QApplication::focusWidget(), f.code);
    } else {
        QCOMPARE(f.code->text(), typed);
        QCOMPARE(QApplication::focusWidget(), f.quantity);
    }
}

void TestStockLookup::escapeClosesTheList()
{
    LookupFixture f(false);
    // Escape closes the list but keeps both the typed text and the focus in the field.
    f.type(QStringLiteral("浦发"));
    QVERIFY(f.popup->isVisible());
    f.press(Qt::Key_Escape);
    QVERIFY(!f.popup->isVisible());
    QCOMPARE(f.code->text(), QStringLiteral("浦发"));
    QCOMPARE(QApplication::focusWidget(), f.code);
    // the next keystroke opens it again
    f.type(QStringLiteral("银"));
    QVERIFY(f.popup->isVisible());
    QVERIFY(f.server.requestedTargets().isEmpty());
}

void TestStockLookup::clickTakesARow()
{
    LookupFixture f(false);
    f.type(QStringLiteral("000001"));
    QAbstractItemView *view = f.listView();
    // The click lands on the centre of row 1, column 1. Row 1 of the "000001" matches is the
    // index, so the field gets "sh000001".
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(1, 1)).center());
    QVERIFY(!f.popup->isVisible());
    QCOMPARE(f.code->text(), QStringLiteral("sh000001"));
    QCOMPARE(f.nameField->text(), QStringLiteral("上证指数"));
    QCOMPARE(QApplication::focusWidget(), f.quantity);
}

QTEST_MAIN(TestStockLookup)
#include "tst_ui_lookup.moc"
