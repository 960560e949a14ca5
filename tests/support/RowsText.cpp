#include "RowsText.h"

#include "storage/Ledger.h"

#include <QAbstractItemModel>

namespace yanlan::test {

namespace {

template <typename Cell> QStringList joinedRows(int rowCount, int columnCount, Cell cell)
{
    QStringList out;
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount; ++c)
            cells << cell(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

QStringList rowCells(const QAbstractItemModel &model, int row, int role)
{
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << model.index(row, c).data(role).toString();
    return out;
}

QStringList rowsAsText(const QAbstractItemModel &model, int role)
{
    return joinedRows(model.rowCount(), model.columnCount(),
                      [&](int r, int c) { return model.index(r, c).data(role).toString(); });
}

QStringList rowsAsText(const LedgerRows &rows)
{
    return joinedRows(rows.rowCount(), rows.columnCount(),
                      [&](int r, int c) { return rows.text(r, c); });
}

} // namespace yanlan::test
