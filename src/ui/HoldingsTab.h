#pragma once

#include "common/AccountCode.h"

#include <QElapsedTimer>
#include <QVector>
#include <QWidget>
#include <functional>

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
class HoldingsTab : public QWidget
{
    Q_OBJECT
public:
    HoldingsTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    // The caption of the account's navigation button, used for export file names.
    void setNavigationCaption(std::function<QString()> caption)
    {
        m_navigationCaption = std::move(caption);
    }

public slots:
    void refresh();
    void exportGrid();
    void activateCurrent();
    // The feed finished a cycle: the grid and the summary follow its prices, and the day is
    // recorded when the last record of the tab is some minutes old.
    void followFeed();

signals:
    // The user asked to sell the holding with this code (double-click).
    void sellRequested(const QString &code);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void subscribe();
    void showRefresh(const HoldingsRefresh &result, bool keepPlace);
    void showContextMenu(const QPoint &position);
    // The model row of the holding at the index; -1 for the footer or no row.
    int holdingRowAt(const QModelIndex &index) const;
    QString name(const QString &pattern) const; // "%1" → prefix
    QString navigationCaption() const;

    AccountCode m_account;
    AppContext &m_context;
    std::function<QString()> m_navigationCaption;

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
