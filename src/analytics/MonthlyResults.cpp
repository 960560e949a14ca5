#include "MonthlyResults.h"

#include "common/NumberFormat.h"

#include <QMap>

namespace yanlan {

QVector<MonthResult> monthlyResults(const QVector<HistoryRow> &trades)
{
    QMap<QString, MonthResult> byMonth; // "yyyy-MM" sorts as the calendar does
    for (const HistoryRow &trade : trades) {
        if (!trade.side)
            continue;
        const QString month = trade.date.toString(QStringLiteral("yyyy-MM"));
        MonthResult &result = byMonth[month];
        result.month = month;
        if (*trade.side == TradeSide::Buy) {
            ++result.buys;
            result.bought += trade.je;
        } else {
            ++result.sells;
            result.sold += trade.je;
            result.realised += trade.sy.value_or(0);
        }
    }
    return byMonth.values().toVector();
}

void MonthlyModel::setRows(QVector<MonthResult> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_total = MonthResult();
    for (const MonthResult &r : std::as_const(m_rows)) {
        m_total.buys += r.buys;
        m_total.sells += r.sells;
        m_total.bought += r.bought;
        m_total.sold += r.sold;
        m_total.realised += r.realised;
    }
    endResetModel();
}

const QVector<ReportGridModel::Column> &MonthlyModel::columns() const
{
    using K = GridColumnKind;
    static const QVector<ReportGridModel::Column> list{
        {QStringLiteral("月份"), K::Text, K::Text},
        {QStringLiteral("买入次数"), K::Whole, K::Whole},
        {QStringLiteral("卖出次数"), K::Whole, K::Whole},
        {QStringLiteral("买入金额"), K::Fixed2, K::Fixed2},
        {QStringLiteral("卖出金额"), K::Fixed2, K::Fixed2},
        {QStringLiteral("已实现收益"), K::Fixed2, K::Fixed2},
    };
    return list;
}

namespace {

QString cellText(const MonthResult &r, int column)
{
    switch (column) {
    case MonthlyModel::Month: return r.month;
    case MonthlyModel::Buys: return formatWhole(r.buys);
    case MonthlyModel::Sells: return formatWhole(r.sells);
    case MonthlyModel::Bought: return formatFixed2(r.bought);
    case MonthlyModel::Sold: return formatFixed2(r.sold);
    case MonthlyModel::Realised: return formatFixed2(r.realised);
    default: return {};
    }
}

} // namespace

std::optional<double> MonthlyModel::rowNumber(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    const MonthResult &r = m_rows.at(row);
    switch (column) {
    case Buys: return r.buys;
    case Sells: return r.sells;
    case Bought: return r.bought;
    case Sold: return r.sold;
    case Realised: return r.realised;
    default: return std::nullopt;
    }
}

QString MonthlyModel::rowText(int row, int column) const
{
    return cellText(m_rows.at(row), column);
}

QString MonthlyModel::footerText(int column) const
{
    if (column == Month)
        return QStringLiteral("合计");
    return cellText(m_total, column);
}

} // namespace yanlan
