// What a new user meets on the screens: figures shown whole with the fonts in use, a typed
// date that filters, the keyboard ready where work starts, Chinese standard texts, safe
// default answers, profit and loss colours, footers in view, readable figures and fields that
// take only what they may hold.
#include "UiFixture.h"

#include "ui/AccountPage.h"
#include "ui/AppSetup.h"
#include "ui/HoldingsTab.h"
#include "ui/TradeTab.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>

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
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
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
        return QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(widget->objectName(), text).arg(needed).arg(room);
    const QRect inArea(widget->mapTo(area, QPoint(0, 0)), widget->size());
    if (!area->rect().contains(inArea))
        return QStringLiteral("%1 reaches out of the page: %2,%3 %4x%5 in %6x%7")
            .arg(widget->objectName())
            .arg(inArea.x()).arg(inArea.y()).arg(inArea.width()).arg(inArea.height())
            .arg(area->width()).arg(area->height());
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
        QVERIFY(installQtTranslation());
    }
    void widestFiguresShowWhole();
};

// 深证成指 near 15000 with a nine-digit volume, an eight-digit turnover, full book levels of
// a thousand-yuan share, twelve-digit cash and holdings worth twelve digits.
void TestNewUserScreens::widestFiguresShowWhole()
{
    Fixture f;
    QStringList wide{QStringLiteral("深证成指"), QStringLiteral("15000.000"), QStringLiteral("13700.000"),
                     QStringLiteral("15000.000"), QStringLiteral("15488.888"), QStringLiteral("14888.888"),
                     QStringLiteral("14999.999"), QStringLiteral("15000.001"), QStringLiteral("99999999999"),
                     QStringLiteral("999999999900.00")};
    for (int k = 0; k < 10; ++k)
        wide << QStringLiteral("9999900") << QStringLiteral("1188.800");
    f.server.setQuote(QStringLiteral("sz399001"), quoteReply(QStringLiteral("sz399001"), wide));
    f.ledger.addTrade(1, QStringLiteral("sz399001"), QStringLiteral("深证成指"), 1, 66666666, 13000, 0,
                      QStringLiteral("2026-03-02 10:00:00"));
    f.ledger.exec(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (1,'sz399001',66666666,13000)"));
    f.ledger.exec(QStringLiteral("UPDATE tAccount SET YE=999999999999.99,Init=100000000000 WHERE Code=1"));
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
    for (QLineEdit *box : f.find<QWidget>(QStringLiteral("DX"))->findChildren<QLineEdit *>(QRegularExpression(QStringLiteral("^edt_DX_[A-Z]+$"))))
        if (const QString why = cutFigure(box, area); !why.isEmpty())
            cut << why;
    for (const char *n : {"edt_DXCode", "lbl_DXKME", "edt_DX_1", "edt_DX_6", "edt_DX_11", "edt_DX_16"}) {
        QWidget *w = f.find<QWidget>(QString::fromLatin1(n));
        qWarning("%s x=%d w=%d", n, w->mapTo(area, QPoint()).x(), w->width());
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestNewUserScreens)
#include "tst_ui_screen.moc"
