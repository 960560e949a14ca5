#pragma once

#include "ReportTab.h"
#include "analytics/AccountReview.h"

#include <QVector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class QLineEdit;
class QLineSeries;
class QTableView;
class QValueAxis;

namespace yanlan {

struct AppContext;
class GridFooter;
class MonthlyModel;

// The review tab of an account page: the account's return against the CSI 300 since its
// first recorded day, the figures a trader reviews and the realised results by month, with
// 导 出. Filled each time it is shown.
class AnalyticsTab : public ReportTab
{
    Q_OBJECT
public:
    AnalyticsTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    const AccountReview &review() const { return m_review; }
    QChart *chart() const { return m_chart; }
    QChartView *chartView() const { return m_chartView; }
    GridFooter *footer() const { return m_footer; }
    // The line under the chart: what the curve means, or the values of the day under the mouse.
    QString hoverText() const;

public slots:
    void load();
    // Shows the values of the recorded day nearest to a chart position (view coordinates).
    void showDayAt(const QPoint &viewPosition);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    GridData gridData() const override;

private:
    void buildChart();
    QVBoxLayout *buildMonths();
    QLineEdit *addFigure(const QString &caption, const QString &label, const QString &suffix,
                         int row, int column, QGridLayout *grid);
    void showFigures();
    void showCurve();

    AccountReview m_review;

    QVector<QLineEdit *> m_figures;
    QLabel *m_hover = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_chartView = nullptr;
    QLineSeries *m_accountLine = nullptr;
    QLineSeries *m_benchmarkLine = nullptr;
    QDateTimeAxis *m_dayAxis = nullptr;
    QValueAxis *m_returnAxis = nullptr;
    QTableView *m_view = nullptr;
    MonthlyModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
};

} // namespace yanlan
