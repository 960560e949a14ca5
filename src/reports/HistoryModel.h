#pragma once

#include "ReportGridModel.h"
#include "TradeHistory.h"

namespace yanlan {

// The trade-history grid: the journal rows and a footer of totals.
class HistoryModel : public ReportGridModel
{
    Q_OBJECT
public:
    // Fee (费用) is there only while the model shows costs.
    enum Column { Gp, GpName, DtDate, Flag, Sl, Dj, Je, Cbj, Sy, Fee, ColumnCount };

    explicit HistoryModel(QObject *parent = nullptr);

    // directionFilled: a direction was chosen, so buys are not counted against sells.
    void setRows(QVector<HistoryRow> rows, bool directionFilled);
    // For an account that trades by the rules: a 费用 column with its total in the footer.
    void setShowCosts(bool show);
    bool showsCosts() const { return m_showCosts; }
    const QVector<HistoryRow> &rows() const { return m_rows; }
    bool directionFilled() const { return m_directionFilled; }

    int dataRowCount() const override { return static_cast<int>(m_rows.size()); }
    std::optional<double> rowNumber(int row, int column) const override;

protected:
    const QVector<ReportGridModel::Column> &columns() const override;
    QString rowText(int row, int column) const override;
    QString footerText(int column) const override;

private:
    QString timeText(QDate date, QTime time) const;

    QVector<HistoryRow> m_rows;
    bool m_directionFilled = false;
    bool m_showCosts = false;
    QString m_timeFormat;
    // footer figures, worked out when the rows are set
    double m_slTotal = 0;
    double m_jeTotal = 0;
    double m_syTotal = 0;
    double m_feeTotal = 0;
};

} // namespace yanlan
