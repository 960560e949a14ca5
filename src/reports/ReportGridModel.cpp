#include "ReportGridModel.h"

#include "common/NumberFormat.h"

namespace yanlan {

int ReportGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : dataRowCount() + 1;
}

int ReportGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownColumnCount();
}

QString ReportGridModel::displayText(int row, int column) const
{
    if (row < 0 || row > dataRowCount() || column < 0 || column >= shownColumnCount())
        return {};
    return isFooterRow(row) ? footerText(column) : rowText(row, column);
}

QStringList ReportGridModel::captions() const
{
    QStringList out;
    for (int c = 0; c < shownColumnCount(); ++c)
        out << columnHead(c).caption;
    return out;
}

GridColumnKind ReportGridModel::columnKind(int column) const
{
    if (column < 0 || column >= shownColumnCount())
        return GridColumnKind::Text;
    return columnHead(column).kind;
}

GridColumnKind ReportGridModel::cellKind(int row, int column) const
{
    if (column < 0 || column >= shownColumnCount())
        return GridColumnKind::Text;
    const GridColumnHead &c = columnHead(column);
    return isFooterRow(row) ? c.footerKind : c.kind;
}

QVariant ReportGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() > dataRowCount() || index.column() >= shownColumnCount())
        return {};
    switch (role) {
    case Qt::DisplayRole: return displayText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (columnKind(index.column()) == GridColumnKind::Text ||
            columnKind(index.column()) == GridColumnKind::DateTime)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case gridrole::NumberFormat: {
        const GridColumnKind kind = cellKind(index.row(), index.column());
        if (kind == GridColumnKind::Text || displayText(index.row(), index.column()).isEmpty())
            return {};
        return workbookNumberFormat(kind);
    }
    case gridrole::Footer: return isFooterRow(index.row());
    default: return {};
    }
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < shownColumnCount())
        return columnHead(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ReportGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // the totals are shown, never picked
    if (isFooterRow(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString workbookNumberFormat(GridColumnKind kind)
{
    switch (kind) {
    case GridColumnKind::Whole: return QStringLiteral("0");
    case GridColumnKind::Fixed2: return QStringLiteral("0.00");
    case GridColumnKind::Plain: return QStringLiteral("General");
    case GridColumnKind::DateTime: return QStringLiteral("yyyy-mm-dd hh:mm:ss");
    case GridColumnKind::Text: break;
    }
    return {};
}

QString formatGridNumber(GridColumnKind kind, double value)
{
    switch (kind) {
    case GridColumnKind::Whole: return formatWhole(value);
    case GridColumnKind::Fixed2: return formatFixed2(value);
    case GridColumnKind::Plain: return formatPlain(value);
    case GridColumnKind::Text:
    case GridColumnKind::DateTime: break;
    }
    return {};
}

std::optional<double> ReportGridModel::rowNumber(int, int) const
{
    return std::nullopt;
}

double workbookDayNumber(QDate date, QTime time)
{
    static const qint64 dayZero = QDate(1899, 12, 30).toJulianDay();
    return double(date.toJulianDay() - dayZero) + time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace yanlan
