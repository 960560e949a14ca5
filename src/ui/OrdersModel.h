#pragma once

#include "reports/ReportGridModel.h"
#include "trading/OrderStore.h"

namespace yanlan {

// The 委托查询 grid: an account's orders at a price and a footer with their count.
class OrdersModel : public ReportGridModel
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
        FillPrice,
        State,
        Remark,
        ColumnCount
    };

    explicit OrdersModel(QObject *parent = nullptr);

    void setRows(QVector<OrderRecord> rows);
    const QVector<OrderRecord> &rows() const { return m_rows; }

    int dataRowCount() const override { return static_cast<int>(m_rows.size()); }
    std::optional<double> rowNumber(int row, int column) const override;

protected:
    const QVector<ReportGridModel::Column> &columns() const override;
    QString rowText(int row, int column) const override;
    QString footerText(int column) const override;

private:
    QVector<OrderRecord> m_rows;
};

} // namespace yanlan
