#pragma once

#include "common/AccountCode.h"

#include <QVector>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

namespace yanlan {

struct AppContext;
class GridFooter;
class HoldingsModel;

// The holdings tab of an account page: the account summary above the grid of holdings valued
// at live prices, with 刷 新 and 导 出.
class HoldingsTab : public QWidget
{
    Q_OBJECT
public:
    HoldingsTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    // The caption of the account's navigation button, used for export file names.
    void setNavigationCaption(std::function<QString()> caption) { m_navigationCaption = std::move(caption); }

public slots:
    void refresh();
    void exportGrid();
    void activateCurrent();

signals:
    // The user asked to sell the holding with this code (double-click).
    void sellRequested(const QString &code);

private:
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
};

} // namespace yanlan
