#include "GridKeys.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

namespace yanlan {

GridKeys::GridKeys(QTableView *view) : QObject(view), m_view(view)
{
    // Tab leaves the grid; the arrows move inside it
    view->setTabKeyNavigation(false);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

GridKeys *GridKeys::of(QTableView *view)
{
    auto *keys = view->findChild<GridKeys *>(QString(), Qt::FindDirectChildrenOnly);
    return keys ? keys : new GridKeys(view);
}

void GridKeys::setCurrentCell(QAbstractItemView *view, int row, int column)
{
    QAbstractItemModel *model = view->model();
    QItemSelectionModel *selection = view->selectionModel();
    if (!model || !selection || row < 0 || row >= model->rowCount())
        return;
    const QModelIndex index = model->index(row, qBound(0, column, model->columnCount() - 1));
    const auto command = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    if (view->hasFocus()) {
        selection->setCurrentIndex(index, command);
        return;
    }
    // a table or tree view tells assistive technology of a focus on every new current cell,
    // with the keyboard or not: a view that does not have it keeps its cell without a word
    {
        const QSignalBlocker quiet(selection);
        selection->setCurrentIndex(index, command);
    }
    view->viewport()->update();
}

void GridKeys::focus(QTableView *view)
{
    view->setFocus(Qt::ShortcutFocusReason); // lands on its row as it gets the focus
    if (!view->currentIndex().isValid())
        of(view)->landOnRow(); // a window not active: the focus comes as it is activated
}

int GridKeys::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void GridKeys::landOnRow()
{
    // the row is set without a word; the grid's own focus is told first, then its row, so
    // that a screen reader ends on the row
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid()) {
        if (!m_view->selectionModel()->isRowSelected(current.row(), QModelIndex()))
            quietlySetCurrent(current.row(), current.column());
    } else if (m_view->model() && m_view->model()->rowCount() > 0) {
        quietlySetCurrent(0, 0);
    }
    QTimer::singleShot(0, this, &GridKeys::tellCurrentCell);
}

void GridKeys::quietlySetCurrent(int row, int column)
{
    const QModelIndex index = m_view->model()->index(row, column);
    {
        const QSignalBlocker quiet(m_view->selectionModel());
        m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
    m_view->viewport()->update();
}

void GridKeys::tellCurrentCell()
{
    const QModelIndex current = m_view->currentIndex();
    if (!QAccessible::isActive() || !m_view->hasFocus() || !current.isValid())
        return;
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(m_view);
    QAccessibleTableInterface *table = grid ? grid->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(current.row(), current.column()) : nullptr;
    if (!cell)
        return;
    QAccessibleEvent focus(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

bool GridKeys::keyPressed(int key)
{
    const int row = currentRow();
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        // at the first or last row the key moves nothing: the row is told again, so that the
        // key is not met with silence
        const QPersistentModelIndex before = m_view->currentIndex();
        QTimer::singleShot(0, this, [this, before] {
            if (before.isValid() && m_view->currentIndex() == before)
                tellCurrentCell();
        });
        return false;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onEnter && row >= 0)
            onEnter(row);
        return true; // Enter acts on the row or does nothing; it never leaves the grid
    case Qt::Key_Delete:
        if (!onDelete)
            return false;
        if (row >= 0)
            onDelete(row);
        return true;
    default: return false;
    }
}

bool GridKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == m_view &&
            static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason)
            landOnRow();
        break;
    case QEvent::KeyPress:
        if (watched == m_view) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier && onMenu) {
                menuFromKeyboard(); // the menu key of keyboards without one
                return true;
            }
            if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
                return keyPressed(key->key());
        }
        break;
    case QEvent::ContextMenu: {
        if (!onMenu)
            break;
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        int row = -1;
        QPoint at;
        if (watched == m_view->viewport() && menu->reason() == QContextMenuEvent::Mouse) {
            const QModelIndex under = m_view->indexAt(menu->pos());
            row = under.isValid() ? under.row() : currentRow();
            at = menu->globalPos();
            if (under.isValid())
                setCurrentCell(m_view, row, under.column());
        } else if (watched == m_view && menu->reason() == QContextMenuEvent::Keyboard) {
            menuFromKeyboard();
            return true;
        } else {
            break;
        }
        if (row >= 0)
            onMenu(row, at);
        return true;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void GridKeys::menuFromKeyboard()
{
    // the current row's menu, under its cell
    const int row = currentRow();
    if (row < 0)
        return;
    const QRect cell = m_view->visualRect(m_view->currentIndex());
    onMenu(row, m_view->viewport()->mapToGlobal(cell.isValid() ? cell.bottomLeft() : QPoint()));
}

GridPlace::GridPlace(QTableView *view) : m_view(view)
{
    const QModelIndex current = view->currentIndex();
    if (current.isValid()) {
        m_row = current.row();
        m_column = current.column();
    }
    m_scrolled = view->verticalScrollBar()->value();
}

GridPlace::~GridPlace()
{
    if (m_row < 0 || m_view->currentIndex().isValid())
        return; // nothing to keep, or the model kept it
    const int rows = m_view->model() ? m_view->model()->rowCount() : 0;
    if (rows == 0)
        return;
    GridKeys::setCurrentCell(m_view, qMin(m_row, rows - 1), m_column);
    m_view->verticalScrollBar()->setValue(m_scrolled);
}

} // namespace yanlan
