#include "HistoryModel.h"

#include "DividendHistory.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <QLocale>

namespace yanlan {

namespace {

// A time format without its time-zone part ("t", "tt", ...) and the blanks that set it off.
QString withoutTimeZone(const QString &format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && c == QLatin1Char('t')) {
            continue;
        }
        out += c;
    }
    return out.simplified();
}

} // namespace

HistoryModel::HistoryModel(QObject *parent)
    : TableGridModel(parent),
      m_timeFormat(withoutTimeZone(QLocale().timeFormat(QLocale::LongFormat)))
{
    using K = GridColumnKind;
    using R = HistoryRow;
    using Number = std::optional<double>;
    setTable({
        {{QStringLiteral("证券代码"), K::Text, K::Text},
         {},
         [](const R &r) { return trimText(r.gp).mid(2); }},
        {{QStringLiteral("证券名称"), K::Text, K::Text},
         {},
         [](const R &r) { return readableName(r.gpName); }},
        {{QStringLiteral("交易时间"), K::DateTime, K::Text},
         [](const R &r) {
             return r.date.isValid() ? Number(workbookDayNumber(r.date, r.time)) : std::nullopt;
         },
         [this](const R &r) { return r.date.isValid() ? timeText(r.date, r.time) : QString(); }},
        {{QStringLiteral("交易类型"), K::Text, K::Text},
         {},
         [](const R &r) {
             return r.creditKind != 0           ? creditKindText(r.creditKind)
                    : r.side == TradeSide::Buy  ? QStringLiteral("买入")
                    : r.side == TradeSide::Sell ? QStringLiteral("卖出")
                                                : QString();
         }},
        {{QStringLiteral("交易数量"), K::Whole, K::Whole},
         [](const R &r) { return Number(static_cast<double>(r.sl)); },
         {}},
        // a credit of shares has no price
        {{QStringLiteral("单价"), K::Plain, K::Plain},
         [](const R &r) { return r.creditKind > 1 ? std::nullopt : Number(r.dj); },
         {}},
        {{QStringLiteral("交易金额"), K::Plain, K::Fixed2},
         [](const R &r) { return Number(r.je); },
         {}},
        // a cost price of 0 is a buy's: shown empty
        {{QStringLiteral("成本价"), K::Plain, K::Plain},
         [](const R &r) { return (r.cbj && *r.cbj != 0) ? r.cbj : std::nullopt; },
         {}},
        {{QStringLiteral("收益"), K::Plain, K::Fixed2}, [](const R &r) { return r.sy; }, {}},
        {{QStringLiteral("费用"), K::Fixed2, K::Fixed2}, [](const R &r) { return r.fee; }, {}},
    });
}

void HistoryModel::setShowCosts(bool show)
{
    if (show == m_showCosts)
        return;
    beginResetModel();
    m_showCosts = show;
    endResetModel();
}

void HistoryModel::setRows(QVector<HistoryRow> rows, bool directionFilled)
{
    m_directionFilled = directionFilled;
    resetRows(std::move(rows));
}

void HistoryModel::rowsReset()
{
    m_slTotal = m_jeTotal = m_syTotal = m_feeTotal = 0;
    for (const HistoryRow &r : rows()) {
        // with both directions listed, money paid for buys counts against the sells
        const double sign = (r.side == TradeSide::Buy && !m_directionFilled) ? -1.0 : 1.0;
        m_slTotal += sign * static_cast<double>(r.sl);
        m_jeTotal += sign * r.je;
        if (r.sy)
            m_syTotal += sign * *r.sy;
        // costs are paid on both sides, so they add up whatever the direction
        m_feeTotal += r.fee.value_or(0);
    }
}

QString HistoryModel::timeText(QDate date, QTime time) const
{
    const QLocale locale; // the program's locale: the system's unless start-up chose one
    return locale.toString(date, QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time, m_timeFormat);
}

QString HistoryModel::footerText(int column) const
{
    switch (column) {
    case Gp: return QStringLiteral("记录数：%1").arg(rows().size());
    case Sl: return formatWhole(m_slTotal);
    case Je: return formatFixed2(m_jeTotal);
    case Sy: return formatFixed2(m_syTotal);
    case Fee: return formatFixed2(m_feeTotal);
    default: return {};
    }
}

} // namespace yanlan
