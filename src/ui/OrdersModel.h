#pragma once

#include "reports/ReportGridModel.h"
#include "trading/OrderStore.h"

namespace yanlan {

// The 委托查询 grid: an account's orders (at a price, and by the rules at the market) with what
// of each has filled, and a footer with their count.
class OrdersModel : public TableGridModel<OrderRecord>
{
    Q_OBJECT
public:
    enum Column {
        Placed,
        Gp,
        GpName,
        Side,
        Kind,
        Price,
        Quantity,
        FilledQuantity,
        FillPrice,
        State,
        Remark,
        ColumnCount
    };

    explicit OrdersModel(QObject *parent = nullptr);

    void setRows(QVector<OrderRecord> rows) { replaceRows(std::move(rows)); }

protected:
    QString footerText(int column) const override;
};

} // namespace yanlan
