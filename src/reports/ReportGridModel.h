#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

#include <functional>
#include <optional>

namespace yanlan {

// How a grid column shows its numbers; also the number format of the column's cells
// in an exported workbook.
enum class GridColumnKind {
    Text,     // shown as is, exported as text
    Whole,    // "0"
    Fixed2,   // "0.00"
    Plain,    // shortest decimal form, exported with the "General" format
    DateTime, // a trade time: the locale's text on screen, a date-time cell in a workbook
};

// A grid column's caption and how its cells show their numbers.
struct GridColumnHead
{
    QString caption;
    GridColumnKind kind = GridColumnKind::Text;
    // The footer's figure is formatted differently from the rows' in a few columns.
    GridColumnKind footerKind = GridColumnKind::Text;
};

// One column of a grid over rows of type Row: its head and how a row gives the cell.
template <typename Row> struct GridColumn : GridColumnHead
{
    // The number behind the cell, unrounded; none for an empty cell. Not set for a text column.
    std::function<std::optional<double>(const Row &)> number;
    // The cell's text where it is not the number in the format of the column's kind.
    std::function<QString(const Row &)> text;
};

// Roles the report grids answer besides the display, alignment and header roles.
namespace gridrole {
// The number format ("0", "0.00", "General") of a cell that holds a number; no value
// for a text cell or an empty one.
inline constexpr int NumberFormat = Qt::UserRole + 1;
// true for the footer row.
inline constexpr int Footer = Qt::UserRole + 2;
} // namespace gridrole

// A read-only grid of report rows followed by one footer row of totals (the last row).
// Subclasses give the captions and the texts; this class answers the model roles.
class ReportGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Rows of data, the footer not counted.
    virtual int dataRowCount() const = 0;
    bool isFooterRow(int row) const { return row == dataRowCount(); }

    // The text the grid shows in a cell, the footer's included.
    QString displayText(int row, int column) const;

    QStringList captions() const;
    GridColumnKind columnKind(int column) const;
    // The kind the cell's text is written as: the column's kind, or the footer's own.
    GridColumnKind cellKind(int row, int column) const;

    // The number behind a data row's cell of a number column, unrounded; none for an
    // empty cell. A DateTime cell gives the workbook's day number: days since 1899-12-30,
    // the time of day as the fraction.
    virtual std::optional<double> rowNumber(int row, int column) const;

protected:
    virtual int shownColumnCount() const = 0;
    // column is one of the shown ones
    virtual const GridColumnHead &columnHead(int column) const = 0;
    virtual QString rowText(int row, int column) const = 0;
    virtual QString footerText(int column) const = 0;
};

// A report grid whose columns come from one table of GridColumn, over a list of rows.
template <typename Row> class TableGridModel : public ReportGridModel
{
public:
    explicit TableGridModel(QObject *parent = nullptr) : ReportGridModel(parent) {}

    const QVector<Row> &rows() const { return m_rows; }
    int dataRowCount() const override { return static_cast<int>(m_rows.size()); }

    std::optional<double> rowNumber(int row, int column) const override
    {
        if (row < 0 || row >= m_rows.size() || column < 0 || column >= shownColumnCount())
            return std::nullopt;
        const GridColumn<Row> &c = m_table.at(column);
        return c.number ? c.number(m_rows.at(row)) : std::nullopt;
    }

protected:
    // The table is the grid's columns, all of them: a subclass may show fewer.
    void setTable(QVector<GridColumn<Row>> table) { m_table = std::move(table); }
    int shownColumnCount() const override { return static_cast<int>(m_table.size()); }
    const GridColumnHead &columnHead(int column) const override { return m_table.at(column); }
    QString rowText(int row, int column) const override { return cellText(m_rows.at(row), column); }

    // The text of a column's cell in a row, as the grid shows it.
    QString cellText(const Row &row, int column) const
    {
        const GridColumn<Row> &c = m_table.at(column);
        if (c.text)
            return c.text(row);
        const std::optional<double> n = c.number ? c.number(row) : std::nullopt;
        return n ? formatGridNumber(c.kind, *n) : QString();
    }

    void resetRows(QVector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        rowsReset();
        endResetModel();
    }
    // New rows in the place of the old ones: as many as before change in place, so that a
    // view keeps its current cell, selection and scroll position; any other number resets.
    void replaceRows(QVector<Row> rows)
    {
        if (rows.isEmpty() || rows.size() != m_rows.size()) {
            resetRows(std::move(rows));
            return;
        }
        m_rows = std::move(rows);
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // Called inside the model reset of resetRows, once the new rows are in.
    virtual void rowsReset() {}

private:
    QVector<GridColumn<Row>> m_table;
    QVector<Row> m_rows;
};

// A number as a cell of the kind shows it; the text of a Text or DateTime cell is its own.
QString formatGridNumber(GridColumnKind kind, double value);

// The number format a workbook cell of the kind carries; empty for text.
QString workbookNumberFormat(GridColumnKind kind);

// The workbook's day number of a wall-clock date and time.
double workbookDayNumber(QDate date, QTime time);

} // namespace yanlan
