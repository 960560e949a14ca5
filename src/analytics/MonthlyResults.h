#pragma once

#include "reports/ReportGridModel.h"
#include "reports/TradeHistory.h"

#include <QString>
#include <QVector>

namespace yanlan {

// The realised results of one calendar month of trades.
struct MonthResult
{
    QString month;       // 月份, "yyyy-MM"
    int buys = 0;        // 买入次数
    int sells = 0;       // 卖出次数
    double bought = 0;   // 买入金额: the buys' amounts
    double sold = 0;     // 卖出金额: the sales' amounts
    double realised = 0; // 已实现收益: the sales' 收益 as the history computes it
};

// One row per month that has trades, oldest first.
QVector<MonthResult> monthlyResults(const QVector<HistoryRow> &trades);

// The grid of monthly results with a footer of totals.
class MonthlyModel : public TableGridModel<MonthResult>
{
    Q_OBJECT
public:
    enum Column { Month, Buys, Sells, Bought, Sold, Realised, ColumnCount };

    explicit MonthlyModel(QObject *parent = nullptr);

    void setRows(QVector<MonthResult> rows) { resetRows(std::move(rows)); }

protected:
    QString footerText(int column) const override;
    void rowsReset() override;

private:
    MonthResult m_total;
};

} // namespace yanlan
