#include "PageWidgets.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace yanlan::pagewidgets {

QLineEdit *readOnlyField(const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setAccessibleName(accessibleName);
    field->setFixedHeight(FieldHeight);
    field->setProperty("baseStyle", QStringLiteral("QLineEdit{background:#f4f4f4;}"));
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

QLabel *figureBox(const QString &objectName, const QString &title, QWidget *parent, QBoxLayout *into)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(group);
    label->setObjectName(objectName);
    label->setAccessibleName(title);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(52);
    label->setStyleSheet(QStringLiteral("color:#b00000;font-weight:bold;"));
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
}

} // namespace yanlan::pagewidgets
