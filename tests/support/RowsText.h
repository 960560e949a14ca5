#pragma once

#include <QStringList>
#include <Qt>

class QAbstractItemModel;

namespace yanlan {
class LedgerRows;
}

namespace yanlan::test {

// A row's cells as the model shows them, column by column.
QStringList rowCells(const QAbstractItemModel &model, int row, int role = Qt::DisplayRole);

// A table's rows as text, to compare a whole table at once: each row its cells joined by '|'.
QStringList rowsAsText(const QAbstractItemModel &model, int role = Qt::DisplayRole);
QStringList rowsAsText(const LedgerRows &rows);

} // namespace yanlan::test
