#pragma once

#include <QString>
#include <QStringList>

class QBoxLayout;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace yanlan {

class FigureLabel;

// Small builders shared by the parts of an account page.
namespace pagewidgets {

constexpr int FieldHeight = 20;
// What a text field needs beyond its text: frame, inner margins and the cursor.
constexpr int FieldTextOverhead = 10;

QLineEdit *readOnlyField(const QString &objectName, const QString &accessibleName, QWidget *parent);
QLabel *caption(const QString &text, QWidget *parent);
QPushButton *button(const QString &objectName, const QString &text, QWidget *parent);
// The width a field needs to show the widest of the texts whole in the font.
int fieldWidthFor(const QFont &font, const QStringList &widestTexts);
// A figure shown inside a titled group box ("可用余额", "可买数量", "可卖数量").
FigureLabel *figureBox(const QString &objectName, const QString &title, QWidget *parent,
                       QBoxLayout *into);
void setupGrid(QTableView *view);
// A password field that shows "*" for every character, whatever the style.
void showPasswordAsStars(QLineEdit *field);
// Colours a field that shows a profit, a loss or a rate: red above zero, green below.
void showProfitColour(QLineEdit *field);

} // namespace pagewidgets
} // namespace yanlan
