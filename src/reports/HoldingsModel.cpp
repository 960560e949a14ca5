#include "HoldingsModel.h"

#include "common/Text.h"

#include "common/NumberFormat.h"

namespace yanlan {

HoldingsModel::HoldingsModel(QObject *parent) : TableGridModel(parent)
{
    using K = GridColumnKind;
    using R = HoldingRow;
    setTable({
        {{QStringLiteral("证券代码"), K::Text, K::Text}, {}, [](const R &r) { return r.gpCode; }},
        {{QStringLiteral("证券名称"), K::Text, K::Text},
         {},
         [](const R &r) {
             return r.suspended ? readableName(r.gpName) + QStringLiteral("(停牌)")
                                : readableName(r.gpName);
         }},
        {{QStringLiteral("成本价"), K::Plain, K::Plain},
         [](const R &r) { return std::optional<double>(r.cbj); },
         {}},
        {{QStringLiteral("当前价"), K::Plain, K::Plain},
         [](const R &r) { return std::optional<double>(r.curDj); },
         {}},
        {{QStringLiteral("证券数量"), K::Whole, K::Whole},
         [](const R &r) { return std::optional<double>(r.zqsl); },
         {}},
        {{QStringLiteral("可卖数量"), K::Whole, K::Whole},
         [](const R &r) { return std::optional<double>(r.kmsl); },
         {}},
        {{QStringLiteral("持股市值"), K::Fixed2, K::Fixed2},
         [](const R &r) { return std::optional<double>(r.cgje); },
         {}},
        {{QStringLiteral("浮动盈亏"), K::Fixed2, K::Fixed2},
         [](const R &r) { return std::optional<double>(r.fdyk); },
         {}},
        {{QStringLiteral("盈亏率(%)"), K::Plain, K::Plain}, [](const R &r) { return r.ykl; }, {}},
    });
}

QString HoldingsModel::footerText(int column) const
{
    switch (column) {
    case GpCode: return QStringLiteral("记录数：%1").arg(rows().size());
    case Zqsl:
    case Kmsl:
    case Cgje:
    case Fdyk: {
        double sum = 0;
        for (int row = 0; row < dataRowCount(); ++row)
            sum += rowNumber(row, column).value_or(0);
        return formatGridNumber(cellKind(dataRowCount(), column), sum);
    }
    default: return {};
    }
}

} // namespace yanlan
