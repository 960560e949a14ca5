#pragma once

#include "ReportGridModel.h"
#include "TradeHistory.h"

namespace yanlan {

// The trade-history grid: the journal rows and a footer of totals.
class HistoryModel : public TableGridModel<HistoryRow>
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
    bool directionFilled() const { return m_directionFilled; }

protected:
    int shownColumnCount() const override { return m_showCosts ? ColumnCount : Fee; }
    QString footerText(int column) const override;
    void rowsReset() override;

private:
    QString timeText(QDate date, QTime time) const;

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
