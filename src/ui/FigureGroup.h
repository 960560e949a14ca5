#pragma once

#include <QObject>
#include <QVector>

class QLineEdit;
class QWidget;

namespace yanlan {

// Read-only figures reached with the keyboard as one group: one Tab stop for the whole group
// (the figure last visited, the first at first), the arrow keys, Home and End move inside it.
// Each figure is heard as its caption and its value ("最新价格 10.00"), and a new value of a
// figure is told as a change of that figure, never as a new focus.
class FigureGroup : public QObject
{
    Q_OBJECT
public:
    // Set on every member: Enter, which moves on from field to field, passes it over.
    static constexpr const char *SkippedByEnterProperty = "skippedByEnter";

    explicit FigureGroup(QObject *parent = nullptr);

    // A read-only field with the caption it is heard by; fields are visited in the order added.
    void addField(QLineEdit *field, const QString &caption);
    // A figure that speaks for itself (a FigureLabel).
    void addFigure(QWidget *figure);
    const QVector<QWidget *> &members() const { return m_members; }
    // Puts the group in the Tab order after a widget; the widget after the group is returned.
    QWidget *placeAfter(QWidget *before) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void add(QWidget *member);
    void makeTabStop(int index);
    void moveBy(int index, int step);

    QVector<QWidget *> m_members;
};

} // namespace yanlan
