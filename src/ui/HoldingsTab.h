#pragma once

#include "ReportTab.h"

#include <QElapsedTimer>
#include <QVector>

class QGridLayout;
class QLineEdit;
class QModelIndex;
class QPoint;
class QPushButton;
class QTableView;

namespace yanlan {

struct AppContext;
class GridFooter;
class HoldingsModel;
struct HoldingsRefresh;

// The holdings tab of an account page: the account summary above the grid of holdings valued
// at live prices, with 刷 新 and 导 出.
class HoldingsTab : public ReportTab
{
    Q_OBJECT
public:
    HoldingsTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    QTableView *view() const { return m_view; }

public slots:
    void refresh();
    void activateCurrent();
    // The feed finished a cycle: the grid and the summary follow its prices, and the day is
    // recorded when the last record of the tab is some minutes old.
    void followFeed();

signals:
    // The user asked to sell the holding with this code (double-click, Enter).
    void sellRequested(const QString &code);

protected:
    GridData gridData() const override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QGridLayout *buildSummary();
    void subscribe();
    void showRefresh(const HoldingsRefresh &result);
    void showContextMenu(int viewRow, const QPoint &globalPosition);
    // The model row of the holding at the index; -1 for the footer or no row.
    int holdingRowAt(const QModelIndex &index) const;

    QVector<QLineEdit *> m_summary; // market value, cash, total, initial, profit, rate
    QLineEdit *m_frozen = nullptr;  // 冻结资金
    QPushButton *m_refreshButton = nullptr;
    QTableView *m_view = nullptr;
    HoldingsModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
    bool m_listOpened = false;
    int m_listRows = 0;
    bool m_fresh = false;             // a quote of a holding arrived since the grid was valued
    QElapsedTimer m_sinceDayRecorded; // the tab's last write of the daily record
};

} // namespace yanlan
