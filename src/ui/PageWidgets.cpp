#include "PageWidgets.h"

#include "FigureLabel.h"
#include "ReportGridView.h"

#include <QBoxLayout>
#include <QColor>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTableView>

namespace yanlan::pagewidgets {

namespace {

class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QLineEdit *readOnlyField(const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setAccessibleName(accessibleName);
    field->setFixedHeight(FieldHeight);
    // a figure reached with the keyboard shows it
    field->setProperty("baseStyle", QStringLiteral("QLineEdit{background:#f4f4f4;}"
                                                   "QLineEdit:focus{border:1px solid #2a5db0;}"));
    field->setStyleSheet(field->property("baseStyle").toString());
    return field;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *button(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAccessibleName(text);
    b->setAutoDefault(false);
    b->setFixedHeight(22);
    return b;
}

int fieldWidthFor(const QFont &font, const QStringList &widestTexts)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &text : widestTexts)
        widest = qMax(widest, metrics.horizontalAdvance(text));
    return widest + FieldTextOverhead;
}

FigureLabel *figureBox(const QString &objectName, const QString &title, QWidget *parent,
                       QBoxLayout *into)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 0, 2, 1);
    auto *label = new FigureLabel(objectName, title, group);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(
        QStringLiteral("QLabel{color:#b00000;}QLabel:focus{border:1px dotted #2a5db0;}"));
    layout->addWidget(label);
    into->addWidget(group);
    return label;
}

void setupGrid(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setDefaultSectionSize(72);
    view->setAlternatingRowColors(true);
    // one Tab stop: Tab leaves the grid, the arrows move inside it
    view->setTabKeyNavigation(false);
}

void showPasswordAsStars(QLineEdit *field)
{
    auto *style = new StarPasswordStyle;
    style->setParent(field);
    field->setStyle(style);
    field->setEchoMode(QLineEdit::Password);
}

void showProfitColour(QLineEdit *field)
{
    field->setStyleSheet(
        field->property("baseStyle").toString() +
        QStringLiteral("QLineEdit{color:%1;}").arg(profitColour(field->text()).name()));
}

} // namespace yanlan::pagewidgets
