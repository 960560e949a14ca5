#include "MonthlyResults.h"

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

MonthlyModel::MonthlyModel(QObject *parent) : TableGridModel(parent)
{
    using K = GridColumnKind;
    using R = MonthResult;
    using Number = std::optional<double>;
    setTable({
        {{QStringLiteral("月份"), K::Text, K::Text}, {}, [](const R &r) { return r.month; }},
        {{QStringLiteral("买入次数"), K::Whole, K::Whole},
         [](const R &r) { return Number(r.buys); },
         {}},
        {{QStringLiteral("卖出次数"), K::Whole, K::Whole},
         [](const R &r) { return Number(r.sells); },
         {}},
        {{QStringLiteral("买入金额"), K::Fixed2, K::Fixed2},
         [](const R &r) { return Number(r.bought); },
         {}},
        {{QStringLiteral("卖出金额"), K::Fixed2, K::Fixed2},
         [](const R &r) { return Number(r.sold); },
         {}},
        {{QStringLiteral("已实现收益"), K::Fixed2, K::Fixed2},
         [](const R &r) { return Number(r.realised); },
         {}},
    });
}

void MonthlyModel::rowsReset()
{
    m_total = MonthResult();
    for (const MonthResult &r : rows()) {
        m_total.buys += r.buys;
        m_total.sells += r.sells;
        m_total.bought += r.bought;
        m_total.sold += r.sold;
        m_total.realised += r.realised;
    }
}

QString MonthlyModel::footerText(int column) const
{
    if (column == Month)
        return QStringLiteral("合计");
    return cellText(m_total, column);
}

} // namespace yanlan
