#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace yanlan {

// Small builders shared by the parts of an account page.
namespace pagewidgets {

constexpr int FieldHeight = 20;

QLineEdit *readOnlyField(const QString &objectName, const QString &accessibleName, QWidget *parent);
QLabel *caption(const QString &text, QWidget *parent);
QPushButton *button(const QString &objectName, const QString &text, QWidget *parent);
// A figure shown inside a titled group box ("可用余额", "可买数量", "可卖数量").
QLabel *figureBox(const QString &objectName, const QString &title, QWidget *parent, QBoxLayout *into);
void setupGrid(QTableView *view);

} // namespace pagewidgets
} // namespace yanlan
