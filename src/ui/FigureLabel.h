#pragma once

#include <QLabel>

namespace yanlan {

// A figure such as the cash or the sellable quantity. Assistive technology reads its
// accessible name as what the figure is with the figure after it ("可用余额 100000.00"), and
// its value as the figure alone.
class FigureLabel : public QLabel
{
    Q_OBJECT
public:
    FigureLabel(const QString &objectName, const QString &title, QWidget *parent = nullptr);

    // Shows the figure and tells assistive technology that the value changed.
    void setFigure(const QString &text);
};

} // namespace yanlan
