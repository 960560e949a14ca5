#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QAbstractItemView;
class QTableView;

namespace yanlan {

// The keyboard of a report grid: the grid is one Tab stop (Tab and Shift+Tab leave it, the
// arrows move inside it), entering it lands on the current row or the first, Enter and
// Delete act on the current row, and the menu key opens the row's menu where a right click
// would. Every report grid has one (showReportGrid makes it):
//   GridKeys::of(view)->onEnter = [](int row) { ... };
class GridKeys : public QObject
{
    Q_OBJECT
public:
    explicit GridKeys(QTableView *view);
    // The grid's own, made on first use.
    static GridKeys *of(QTableView *view);

    // Each takes the model row of the current cell; unset keys do nothing.
    std::function<void(int row)> onEnter;
    std::function<void(int row)> onDelete;
    // The row's context menu at a place on the screen: the row under the mouse, or the current
    // row when the keyboard asked.
    std::function<void(int row, const QPoint &globalPosition)> onMenu;

    // The grid's current cell moved by the program, never by the user: a grid without the
    // keyboard keeps it quietly, so that assistive technology is not told of a focus that did
    // not move.
    static void setCurrentCell(QAbstractItemView *view, int row, int column);
    // Gives the grid the keyboard on its current row (the first when it has none), as a hot-key
    // does.
    static void focus(QTableView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int currentRow() const;
    bool keyPressed(int key);
    void landOnRow();
    void quietlySetCurrent(int row, int column);
    void menuFromKeyboard();
    // tells assistive technology of the current cell, once the grid's own focus is told
    void tellCurrentCell();

    QTableView *m_view;
};

// Keeps a grid's current cell, selection and scroll position over a model that is read again:
// made before the model changes, it puts them back when it goes (quietly when the grid does
// not have the keyboard). A model that keeps its rows in place needs none of this.
class GridPlace
{
public:
    explicit GridPlace(QTableView *view);
    ~GridPlace();
    GridPlace(const GridPlace &) = delete;
    GridPlace &operator=(const GridPlace &) = delete;

private:
    QTableView *m_view;
    int m_row = -1;
    int m_column = 0;
    int m_scrolled = 0;
};

} // namespace yanlan
