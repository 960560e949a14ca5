// What a new user meets on the screens: figures shown whole with the fonts in use, a typed
// date that filters, the keyboard ready where work starts, Chinese standard texts, safe
// default answers, profit and loss colours, footers in view, readable figures and fields that
// take only what they may hold.
#include "UiFixture.h"

#include "ui/AccountPage.h"
#include "ui/AppSetup.h"
#include "ui/DateBox.h"
#include "ui/HoldingsTab.h"
#include "ui/LoginDialog.h"
#include "ui/MessagePrompter.h"
#include "ui/TradeTab.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

using namespace yanlan;
using namespace yanlan::test;

namespace {

// The room a line edit gives its text: what QLineEdit paints into (the style's contents
// rectangle less the text margins and two pixels each side).
int textRoom(const QLineEdit *field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                               .marginsRemoved(field->textMargins());
    return contents.width() - 2 * 2;
}

// Fails when the widget's text is wider than the room it has, or the widget reaches out of
// the window's page area.
QString cutFigure(QWidget *widget, QWidget *area)
{
    QString text;
    int room = 0;
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        text = field->text();
        room = textRoom(field);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        text = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        room = label->contentsRect().width() - 2 * label->margin() - label->indent();
    }
    const int needed = widget->fontMetrics().horizontalAdvance(text) + 1; // the cursor
    if (needed > room)
        return QStringLiteral("%1 \"%2\" needs %3 px, has %4")
            .arg(widget->objectName(), text)
            .arg(needed)
            .arg(room);
    const QRect inArea(widget->mapTo(area, QPoint(0, 0)), widget->size());
    if (!area->rect().contains(inArea))
        return QStringLiteral("%1 reaches out of the page: %2,%3 %4x%5 in %6x%7")
            .arg(widget->objectName())
            .arg(inArea.x())
            .arg(inArea.y())
            .arg(inArea.width())
            .arg(inArea.height())
            .arg(area->width())
            .arg(area->height());
    return {};
}

} // namespace

class TestNewUserScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // the program's own font and Qt's Chinese texts, as at start-up
        applyProgramFont();
        // a Chinese desktop, whatever the machine running the tests is set to
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        QVERIFY(installQtTranslation());
    }
    void widestFiguresShowWhole();
    void typedDateReachesTheStatement_data();
    void typedDateReachesTheStatement();
    void deleteEmptiesADateBox();
    void keyboardStartsInTheCodeField();
    void qtTextsAreChinese();
    void defaultAnswers_data();
    void defaultAnswers();
    void shortMessageKeepsItsCaption();
    void profitRedLossGreen();
    void footersStayInView();
    void figuresAreReadable();
    void fieldsTakeOnlyWhatTheyHold_data();
    void fieldsTakeOnlyWhatTheyHold();
    void widestTitleFitsItsButton();
    void stockListFollowsTheQuoteHost();
    void stockListWithoutABrowserSaysSo_data();
    void stockListWithoutABrowserSaysSo();
    void saveDialogStartsAtHomeThenTheLastFolder();
};

// 深证成指 near 15000 with a nine-digit volume, an eight-digit turnover, full book levels of
// a thousand-yuan share, twelve-digit cash and holdings worth twelve digits.
void TestNewUserScreens::widestFiguresShowWhole()
{
    Fixture f;
    QStringList wide{QStringLiteral("深证成指"),    QStringLiteral("15000.000"),
                     QStringLiteral("13700.000"),   QStringLiteral("15000.000"),
                     QStringLiteral("15488.888"),   QStringLiteral("14888.888"),
                     QStringLiteral("14999.999"),   QStringLiteral("15000.001"),
                     QStringLiteral("99999999999"), QStringLiteral("999999999900.00")};
    for (int k = 0; k < 10; ++k)
        wide << QStringLiteral("9999900") << QStringLiteral("1188.800");
    f.server.setQuote(QStringLiteral("sz399001"), quoteReply(QStringLiteral("sz399001"), wide));
    f.ledger.addTrade(1, QStringLiteral("sz399001"), QStringLiteral("深证成指"), 1, 66666666, 13000,
                      0, QStringLiteral("2026-03-02 10:00:00"));
    f.ledger.exec(
        QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz399001',66666666,13000)"));
    f.ledger.exec(
        QStringLiteral("UPDATE tAccount SET YE=999999999999.99,Init=100000000000 WHERE Code=1"));
    f.show();
    QWidget *area = f.find<QWidget>(QStringLiteral("nb_Main"));

    QStringList cut;
    AccountPage *page = f.window->accountPage(1);
    for (TradeTab *tab : {page->buyTab(), page->sellTab()}) {
        f.find<QTabWidget>(QStringLiteral("pg_DXJY"))->setCurrentWidget(tab);
        tab->showCode(QStringLiteral("399001"));
        QVERIFY(f.prompter.informed.isEmpty());
        const auto fields = tab->findChildren<QLineEdit *>();
        const auto labels = tab->findChildren<QLabel *>();
        for (QWidget *w : fields)
            if (const QString why = cutFigure(w, tab); !why.isEmpty())
                cut << why;
        for (QWidget *w : labels)
            if (const QString why = cutFigure(w, tab); !why.isEmpty())
                cut << why;
    }
    for (QLineEdit *box :
         f.find<QWidget>(QStringLiteral("DX"))
             ->findChildren<QLineEdit *>(QRegularExpression(QStringLiteral("^edt_DX_[A-Z]+$"))))
        if (const QString why = cutFigure(box, area); !why.isEmpty())
            cut << why;
    // the grids: every cell and every footer figure within its column
    for (const char *grid : {"gd_CG", "gd_DXList"}) {
        auto *view = f.find<QTableView>(QString::fromLatin1(grid));
        f.find<QTabWidget>(QStringLiteral("pg_DX"))->setCurrentWidget(view->parentWidget());
        const QFontMetrics metrics(view->font());
        for (int row = 0; row < view->model()->rowCount(); ++row)
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                const QString text = view->model()->index(row, column).data().toString();
                const int needed = metrics.horizontalAdvance(text) + 6; // the cell's margins
                if (needed > view->columnWidth(column))
                    cut << QStringLiteral("%1 \"%2\" needs %3 px, has %4")
                               .arg(QString::fromLatin1(grid), text)
                               .arg(needed)
                               .arg(view->columnWidth(column));
            }
        auto *footer = f.find<QWidget>(QString::fromLatin1(grid) + QStringLiteral("_Footer"));
        for (QLabel *cell : footer->findChildren<QLabel *>())
            if (const QString why = cutFigure(cell, footer); !why.isEmpty() && !cell->isHidden())
                cut << why;
    }
    // the settings page shows the same cash as the account's balance
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_SysSet")), Qt::LeftButton);
    if (const QString why = cutFigure(f.find<QLineEdit>(QStringLiteral("edt_DXMoney")),
                                      f.find<QWidget>(QStringLiteral("grp_DX")));
        !why.isEmpty())
        cut << why;
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

// After clearing the begin box and typing a date, the statement holds that date.
void TestNewUserScreens::typedDateReachesTheStatement_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("with dashes") << "2026-03-01";
    QTest::newRow("over an earlier day") << "2025-12-30";
    QTest::newRow("digits alone") << "20260301";
}

void TestNewUserScreens::typedDateReachesTheStatement()
{
    QFETCH(QString, typed);
    Fixture f;
    f.show();
    QApplication::setActiveWindow(f.window.get());
    f.find<QTabWidget>(QStringLiteral("pg_DX"))->setCurrentIndex(1);
    auto *begin = f.find<DateBox>(QStringLiteral("dt_DXBegin"));
    begin->setFocus();
    QTest::keyClick(begin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(begin, Qt::Key_Delete);
    QVERIFY(!begin->isFilled());
    QTest::keyClicks(begin, typed);
    const QString day = QString(typed).remove(QLatin1Char('-'));
    QCOMPARE(
        begin->text(),
        QDate::fromString(day, QStringLiteral("yyyyMMdd")).toString(QStringLiteral("yyyy-MM-dd")));
    f.ledger.takeStatements();
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_QryDX")), Qt::LeftButton);
    const QString statement = f.ledger.takeStatements().join(QLatin1Char('\n'));
    QVERIFY2(statement.contains(QStringLiteral(">='%1'").arg(day)) ||
                 statement.contains(QStringLiteral(">= '%1'").arg(day)),
             qPrintable(statement));
}

// Delete empties the box whatever section the cursor is in; the calendar of an empty box
// opens at this month, not in 1900.
void TestNewUserScreens::deleteEmptiesADateBox()
{
    DateBox box(QDate(2026, 11, 20));
    box.setFilledDate(QDate(2026, 11, 13));
    box.show();
    QApplication::setActiveWindow(&box);
    box.setFocus();
    box.findChild<QLineEdit *>()->setCursorPosition(6); // in the month
    QTest::keyClick(&box, Qt::Key_Delete);
    box.clearFocus();
    QVERIFY(!box.isFilled());
    QVERIFY(!box.filledDate().isValid());

    QTest::mouseClick(&box, Qt::LeftButton, {},
                      QPoint(box.width() - 6, box.height() / 2)); // the arrow
    QVERIFY(box.calendarWidget()->isVisible());
    QCOMPARE(box.calendarWidget()->yearShown(), 2026);
    QCOMPARE(box.calendarWidget()->monthShown(), 11);
}

// After the window opens and after every navigation the buy tab's code takes the typing.
void TestNewUserScreens::keyboardStartsInTheCodeField()
{
    Fixture f;
    f.show();
    QApplication::setActiveWindow(f.window.get());
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("edt_DXCode")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("000001"));
    QCOMPARE(f.find<QLineEdit>(QStringLiteral("edt_DXCode"))->text(), QStringLiteral("000001"));

    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_ZX")), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("edt_ZXCode")));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_SysSet")), Qt::LeftButton);
    QVERIFY(!qobject_cast<QPushButton *>(QApplication::focusWidget()));
    QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_CX")), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), f.find<QWidget>(QStringLiteral("edt_CXCode")));
}

void TestNewUserScreens::qtTextsAreChinese()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("确认"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel |
                        QMessageBox::Save);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')).left(1),
             QStringLiteral("是"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')).left(1),
             QStringLiteral("否"));
    QCOMPARE(box.button(QMessageBox::Ok)->text().remove(QLatin1Char('&')).left(2),
             QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')).left(2),
             QStringLiteral("取消"));
    QCOMPARE(box.button(QMessageBox::Save)->text().remove(QLatin1Char('&')).left(2),
             QStringLiteral("保存"));
}

void TestNewUserScreens::defaultAnswers_data()
{
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("enterAnswers");
    QTest::newRow("an order: Enter says Yes") << false << true;
    QTest::newRow("wiping an account: Enter says No") << true << false;
}

// A real question box, answered with Enter.
void TestNewUserScreens::defaultAnswers()
{
    QFETCH(bool, destructive);
    QFETCH(bool, enterAnswers);
    MessagePrompter prompter;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen = true;
        QCOMPARE(box->defaultButton(),
                 box->button(enterAnswers ? QMessageBox::Yes : QMessageBox::No));
        QTest::keyClick(box, Qt::Key_Return);
    });
    const QString question = QStringLiteral("请确认");
    const bool answer =
        destructive ? prompter.confirmDestructive(question) : prompter.confirm(question);
    QVERIFY(seen);
    QCOMPARE(answer, enterAnswers);
}

// "买入成功!" in a box so narrow that the title bar cut "提示" to "…".
void TestNewUserScreens::shortMessageKeepsItsCaption()
{
    MessagePrompter prompter;
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        width = box->width();
        QTest::keyClick(box, Qt::Key_Return);
    });
    prompter.inform(QStringLiteral("买入成功!"));
    QVERIFY2(width >= MessagePrompter::MinimumBoxWidth, qPrintable(QString::number(width)));
}

// A holding in profit and one at a loss: the rows, the footer and the summary say so in
// red and green; a sale's realised profit in the trade list too.
void TestNewUserScreens::profitRedLossGreen()
{
    Fixture f; // 000001 trades at 10.50
    f.server.setQuote(
        QStringLiteral("sz000002"),
        quoteReply(QStringLiteral("sz000002"), {QStringLiteral("万科A"), QStringLiteral("8.00"),
                                                QStringLiteral("8.00"), QStringLiteral("7.00")}));
    f.ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("平安银行"), 1, 1000, 10, 0,
                      QStringLiteral("2026-03-02 10:00:00"));
    f.ledger.addTrade(1, QStringLiteral("sz000002"), QStringLiteral("万科A"), 1, 1000, 8, 0,
                      QStringLiteral("2026-03-02 10:00:00"));
    f.ledger.addTrade(1, QStringLiteral("sz000002"), QStringLiteral("万科A"), 2, 100, 9, 8,
                      QStringLiteral("2026-03-03 10:00:00"));
    f.ledger.exec(QStringLiteral(
        "INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz000001',1000,10),(1,'sz000002',900,8)"));
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=100000-18000+900 WHERE Code=1"));
    f.show();
    const QColor red(0xd0, 0, 0);
    const QColor green(0, 0x80, 0);

    QAbstractItemModel *holdings = f.find<QTableView>(QStringLiteral("gd_CG"))->model();
    QCOMPARE(holdings->rowCount(), 2);
    QCOMPARE(holdings->index(0, 7).data().toString(), QStringLiteral("500.00"));
    QCOMPARE(holdings->index(0, 7).data(Qt::ForegroundRole).value<QColor>(), red);
    QCOMPARE(holdings->index(0, 8).data(Qt::ForegroundRole).value<QColor>(), red);
    QVERIFY(holdings->index(1, 7).data().toString().startsWith(QLatin1Char('-')));
    QCOMPARE(holdings->index(1, 7).data(Qt::ForegroundRole).value<QColor>(), green);
    QCOMPARE(holdings->index(1, 8).data(Qt::ForegroundRole).value<QColor>(), green);
    QVERIFY(!holdings->index(0, 6).data(Qt::ForegroundRole).isValid()); // a value is no profit

    QLabel *footerProfit = f.find<QLabel>(QStringLiteral("gd_CG_Footer_7"));
    QVERIFY(footerProfit->text().startsWith(QLatin1Char('-')));
    QCOMPARE(footerProfit->palette().color(QPalette::WindowText), green);
    for (const char *name : {"edt_DX_YKE", "edt_DX_YKL"}) {
        auto *box = f.find<QLineEdit>(QString::fromLatin1(name));
        box->ensurePolished();
        QVERIFY(box->text().startsWith(QLatin1Char('-')));
        QCOMPARE(box->palette().color(QPalette::Text), green);
    }

    QAbstractItemModel *history = f.find<QTableView>(QStringLiteral("gd_DXList"))->model();
    QCOMPARE(history->index(2, 8).data().toString(), QStringLiteral("100"));
    QCOMPARE(history->index(2, 8).data(Qt::ForegroundRole).value<QColor>(), red);
}

// Many trades: the footer shows the count and the totals under the grid, aligned with the
// columns, with the grid scrolled to either end; the rows are the trades alone.
void TestNewUserScreens::footersStayInView()
{
    Fixture f;
    for (int i = 0; i < 60; ++i)
        f.ledger.addTrade(1, QStringLiteral("sz000001"), QStringLiteral("  平安银行 "), 1, 100, 10,
                          0, QStringLiteral("2026-03-10 10:%1:00").arg(i, 2, 10, QLatin1Char('0')));
    f.show();
    f.find<QTabWidget>(QStringLiteral("pg_DX"))->setCurrentIndex(1);
    auto *view = f.find<QTableView>(QStringLiteral("gd_DXList"));
    QCOMPARE(view->model()->rowCount(), 60);
    QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("平安银行")); // trimmed
    auto *footer = f.find<QWidget>(QStringLiteral("gd_DXList_Footer"));
    QLabel *count = f.find<QLabel>(QStringLiteral("gd_DXList_Footer_0"));
    QLabel *amount = f.find<QLabel>(QStringLiteral("gd_DXList_Footer_6"));
    QCOMPARE(count->text(), QStringLiteral("记录数：60"));
    QCOMPARE(amount->text(), QStringLiteral("-60000.00")); // buys count against the total

    for (bool toBottom : {false, true}) {
        if (toBottom)
            view->scrollToBottom();
        else
            view->scrollToTop();
        QApplication::processEvents();
        QVERIFY(footer->isVisible());
        const QRect viewRect(view->mapTo(f.window.get(), QPoint()), view->size());
        const QRect footerRect(footer->mapTo(f.window.get(), QPoint()), footer->size());
        QVERIFY(footerRect.top() >= viewRect.bottom());
        QVERIFY(f.window->rect().contains(footerRect));
        const int left = amount->mapTo(f.window.get(), QPoint()).x();
        const int column = view->viewport()->mapTo(f.window.get(), QPoint()).x() +
                           view->horizontalHeader()->sectionViewportPosition(6);
        QCOMPARE(left, column);
        QCOMPARE(amount->width(), view->horizontalHeader()->sectionSize(6));
    }
}

// Screen readers hear what a figure is and its value; passwords show stars.
void TestNewUserScreens::figuresAreReadable()
{
    Fixture f;
    f.show();
    f.enterCode(QStringLiteral("edt_DXCode"), QStringLiteral("000001"));
    const QList<QPair<QString, QString>> figures{
        {QStringLiteral("lbl_DXKME"), QStringLiteral("可用余额")},
        {QStringLiteral("lbl_DXKML"), QStringLiteral("可买数量")}};
    for (const auto &[name, title] : figures) {
        QAccessibleInterface *figure = QAccessible::queryAccessibleInterface(f.find<QLabel>(name));
        QVERIFY(figure);
        QCOMPARE(figure->text(QAccessible::Name),
                 title + QLatin1Char(' ') + f.find<QLabel>(name)->text());
        QCOMPARE(figure->text(QAccessible::Value), f.find<QLabel>(name)->text());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(f.find<QLabel>(QStringLiteral("lbl_DXKME")))
                 ->text(QAccessible::Value),
             QStringLiteral("100000.00"));

    for (const char *name : {"edt_Old", "edt_New", "edt_Confirm"}) {
        auto *field = f.find<QLineEdit>(QString::fromLatin1(name));
        field->setText(QStringLiteral("abc"));
        QCOMPARE(field->displayText(), QStringLiteral("***"));
    }
    LoginDialog login(f.ledger.ledger(), f.prompter,
                      f.ledger.folder() + QStringLiteral("/Config.ini"));
    auto *password = login.findChild<QLineEdit *>(QStringLiteral("edt_PWD"));
    password->setText(QStringLiteral("1234"));
    QCOMPARE(password->displayText(), QStringLiteral("****"));
}

void TestNewUserScreens::fieldsTakeOnlyWhatTheyHold_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("buy quantity: digits only") << "edt_DXSL"
                                               << "12a3.5-"
                                               << "1235";
    QTest::newRow("sell quantity: digits only") << "edt_ZXOutSL"
                                                << "-1e3"
                                                << "13";
    QTest::newRow("balance: two decimals") << "edt_DXMoney"
                                           << "12345.678"
                                           << "12345.67";
    QTest::newRow("balance: a number") << "edt_CXMoney"
                                       << "1,000abc"
                                       << "1000";
    QTest::newRow("title: as wide as its button") << "edt_ZX"
                                                  << "一二三四五六七八九十"
                                                  << "一二三四五六七八";
    QTest::newRow("title: sixteen letters") << "edt_CX"
                                            << "ABCDEFGHIJKLMNOPQR"
                                            << "ABCDEFGHIJKLMNOP";
}

void TestNewUserScreens::fieldsTakeOnlyWhatTheyHold()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Fixture f;
    f.show();
    auto *edit = f.find<QLineEdit>(field);
    edit->clear();
    edit->setFocus();
    for (const QChar c : typed) // as typed, Chinese characters included
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QCOMPARE(edit->text(), kept);
    if (field.length() == 6) { // a title: the user is told why the rest was refused
        const QString hint = QStringLiteral("lbl_") + field.mid(4) + QStringLiteral("TitleHint");
        QVERIFY(!f.find<QLabel>(hint)->isHidden());
        QCOMPARE(f.find<QLabel>(hint)->text(), QStringLiteral("标题最多8个汉字或16个字母"));
    }
}

// The widest title the settings take fits its navigation button beside the mark.
void TestNewUserScreens::widestTitleFitsItsButton()
{
    Fixture f;
    for (const QString &title :
         {QStringLiteral("一二三四五六七八"), QStringLiteral("WWWWWWWWWWWWWWWW")}) {
        f.ledger.exec(QStringLiteral("UPDATE tAccount SET Name='%1' WHERE Code=2").arg(title));
        if (!f.window)
            f.show();
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_ZX")), Qt::LeftButton);
        auto *button = f.find<QPushButton>(QStringLiteral("btn_ZX"));
        QCOMPARE(button->text(), QStringLiteral("▲") + title);
        button->ensurePolished();
        const int needed = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(
            needed <= button->contentsRect().width() - 8,
            qPrintable(
                QStringLiteral("%1 px of %2").arg(needed).arg(button->contentsRect().width())));
        // and the settings page's title field shows it whole beside its 保存 button
        QTest::mouseClick(f.find<QPushButton>(QStringLiteral("btn_SysSet")), Qt::LeftButton);
        auto *field = f.find<QLineEdit>(QStringLiteral("edt_ZX"));
        QCOMPARE(field->text(), title);
        const QString why = cutFigure(field, f.find<QWidget>(QStringLiteral("grp_ZX")));
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }
}

void TestNewUserScreens::stockListFollowsTheQuoteHost()
{
    Fixture f;
    f.context.quoteSettings =
        QuoteSettings::resolve({QStringLiteral("yanlan"), QStringLiteral("--quote-host"),
                                QStringLiteral("quotes.example:8081")},
                               QProcessEnvironment());
    f.show();
    auto *link = f.find<QPushButton>(QStringLiteral("RzURLLabel2"));
    QVERIFY2(link->toolTip().startsWith(
                 QStringLiteral("http://quotes.example:8081/finance/stockscreener?")),
             qPrintable(link->toolTip()));
    // a Tab stop of its own
    QVERIFY(link->focusPolicy() & Qt::TabFocus);
}

void TestNewUserScreens::stockListWithoutABrowserSaysSo_data()
{
    QTest::addColumn<QByteArray>("opener"); // the xdg-open on the PATH; empty for none
    QTest::addColumn<bool>("told");
    // xdg-open ends with 3 when no browser is set up
    QTest::newRow("no browser set up") << QByteArray("#!/bin/sh\nexit 3\n") << true;
    QTest::newRow("no xdg-open at all") << QByteArray() << true;
    QTest::newRow("a browser opens it") << QByteArray("#!/bin/sh\nexit 0\n") << false;
}

// 【所有股票】 with no browser to open it tells the user, with the address to open by hand.
void TestNewUserScreens::stockListWithoutABrowserSaysSo()
{
    QFETCH(QByteArray, opener);
    QFETCH(bool, told);
    QTemporaryDir bin;
    if (!opener.isEmpty()) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(opener);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    Fixture f;
    f.show();
    auto *link = f.find<QPushButton>(QStringLiteral("RzURLLabel2"));
    const QString url = f.context.quoteSettings.stockListUrl;
    link->click();
    const QString message =
        QStringLiteral("对不起,无法启动浏览器,请在浏览器中打开以下网址!") + QChar(13) + url;
    if (told) {
        QTRY_COMPARE(f.prompter.informed, QStringList{message});
    } else {
        QTest::qWait(300);
        QCOMPARE(f.prompter.informed, QStringList());
    }
    qputenv("PATH", path);
}

// The first export starts in the home folder, the next one where the last file went.
void TestNewUserScreens::saveDialogStartsAtHomeThenTheLastFolder()
{
    QTemporaryDir elsewhere;
    DialogSaveFileChooser chooser;
    QStringList startedIn;
    auto answer = [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        startedIn << dialog->directory().absolutePath();
        dialog->selectFile(elsewhere.filePath(QStringLiteral("持股表.xls")));
        QMetaObject::invokeMethod(dialog, "accept");
    };
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, answer);
        QCOMPARE(
            chooser.chooseSaveFile(QStringLiteral("持股表.xls"), QStringLiteral("Excel文件|*.xls")),
            elsewhere.filePath(QStringLiteral("持股表.xls")));
    }
    QCOMPARE(startedIn, QStringList({QDir::homePath(), QDir(elsewhere.path()).absolutePath()}));
}

QTEST_MAIN(TestNewUserScreens)
#include "tst_ui_screen.moc"
