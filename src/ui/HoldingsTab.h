#pragma once

#include "ReportTab.h"

#include <QVector>

class QLineEdit;
class QPushButton;
class QTableView;

namespace yanlan {

struct AppContext;
class GridFooter;
class HoldingsModel;

// The holdings tab of an account page: the account summary above the grid of holdings valued
// at live prices, with 刷 新 and 导 出.
class HoldingsTab : public ReportTab
{
    Q_OBJECT
public:
    HoldingsTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

public slots:
    void refresh();
    void activateCurrent();

signals:
    // The user asked to sell the holding with this code (double-click).
    void sellRequested(const QString &code);

protected:
    GridData gridData() const override;

private:
    QVector<QLineEdit *> m_summary; // market value, cash, total, initial, profit, rate
    QPushButton *m_refreshButton = nullptr;
    QTableView *m_view = nullptr;
    HoldingsModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
    bool m_listOpened = false;
    int m_listRows = 0;
};

} // namespace yanlan
