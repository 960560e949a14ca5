#pragma once

#include "common/AccountCode.h"
#include "trading/QuotePanel.h"

#include <QWidget>
#include <functional>

class QTabWidget;

namespace yanlan {

struct AppContext;
class AnalyticsTab;
class HistoryTab;
class HoldingsTab;
class OrdersTab;
class TradeTab;

// One account's page: buying and selling above, holdings, trade list and review below. The same
// class serves the three accounts; object names carry the account's prefix. The page only
// wires its parts together; each part owns its controls.
class AccountPage : public QWidget
{
    Q_OBJECT
public:
    AccountPage(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    AccountCode account() const { return m_account; }
    // The caption of the account's navigation button, used for export file names.
    void setNavigationCaption(std::function<QString()> caption);

    TradeTab *buyTab() const { return m_buy; }
    TradeTab *sellTab() const { return m_sell; }
    HoldingsTab *holdingsTab() const { return m_holdings; }
    HistoryTab *historyTab() const { return m_history; }
    AnalyticsTab *analyticsTab() const { return m_analytics; }
    OrdersTab *ordersTab() const { return m_orders; }

    // Opening the page: fields and filters reset, holdings refreshed, trade list queried.
    void prepareForShow();
    // Opens the buy or sell tab with the code looked up.
    void trade(TradeSide side, const QString &code);
    // The hot-keys: the buy or sell tab with the keyboard in its code field, 委托查询 read again
    // or 持股表 refreshed with the keyboard in the grid, the chart of the security shown.
    void showTrade(TradeSide side);
    void showOrders();
    void showHoldings();
    void openShownChart();

public slots:
    void tradeTabChanged();
    void refreshHoldings();
    void queryHistory();
    void holdingActivated();
    // Orders filled, lapsed or were cancelled: the figures and the order list read again.
    void ordersChanged();

private:
    void orderPlaced();
    void lowerTabChanged(int index);
    void sellHolding(const QString &code);
    QString name(const QString &pattern) const; // "%1" → prefix

    AccountCode m_account;
    AppContext &m_context;

    QTabWidget *m_tradeTabs = nullptr;
    QTabWidget *m_lowerTabs = nullptr;
    TradeTab *m_buy = nullptr;
    TradeTab *m_sell = nullptr;
    HoldingsTab *m_holdings = nullptr;
    HistoryTab *m_history = nullptr;
    AnalyticsTab *m_analytics = nullptr;
    OrdersTab *m_orders = nullptr;
};

} // namespace yanlan
