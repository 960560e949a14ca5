#include "AccountPage.h"

#include "AnalyticsTab.h"
#include "AppContext.h"
#include "CommitLineEdit.h"
#include "GridKeys.h"
#include "HistoryTab.h"
#include "HoldingsTab.h"
#include "HotKeys.h"
#include "OrdersTab.h"
#include "TradeTab.h"
#include "trading/WaitingOrders.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace yanlan {

AccountPage::AccountPage(AccountCode account, AppContext &context, QWidget *parent)
    : QWidget(parent), m_account(account), m_context(context)
{
    setObjectName(account.prefix());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    auto *upper = new QGroupBox(QStringLiteral("交易管理"), this);
    // room for the order's type and price, and the estimated costs under the quantity
    upper->setFixedHeight(219);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(2, 0, 2, 2);
    m_tradeTabs = new QTabWidget(upper);
    m_tradeTabs->setObjectName(name(QStringLiteral("pg_%1JY")));
    m_tradeTabs->setAccessibleName(QStringLiteral("交易管理"));
    static const char *const buyTabNames[] = {"TabSheet1", "RzTabSheet3", "RzTabSheet7"};
    static const char *const sellTabNames[] = {"TabSheet2", "RzTabSheet4", "RzTabSheet8"};
    m_buy = new TradeTab(account, TradeSide::Buy, context);
    m_buy->setObjectName(QString::fromLatin1(buyTabNames[account.digit() - 1]));
    m_sell = new TradeTab(account, TradeSide::Sell, context);
    m_sell->setObjectName(QString::fromLatin1(sellTabNames[account.digit() - 1]));
    m_tradeTabs->addTab(m_buy, QStringLiteral("买入交易"));
    m_tradeTabs->addTab(m_sell, QStringLiteral("卖出交易"));
    m_tradeTabs->setTabToolTip(0, hotkeys::tooltip(hotkeys::Buy));
    m_tradeTabs->setTabToolTip(1, hotkeys::tooltip(hotkeys::Sell));
    upperLayout->addWidget(m_tradeTabs);
    outer->addWidget(upper);

    auto *lower = new QGroupBox(QStringLiteral("交易查询"), this);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(2, 0, 2, 2);
    m_lowerTabs = new QTabWidget(lower);
    m_lowerTabs->setObjectName(name(QStringLiteral("pg_%1")));
    m_lowerTabs->setAccessibleName(QStringLiteral("交易查询"));
    m_holdings = new HoldingsTab(account, context);
    m_history = new HistoryTab(account, context);
    m_lowerTabs->addTab(m_holdings, QStringLiteral("持股表"));
    m_lowerTabs->addTab(m_history, QStringLiteral("交易明细"));
    m_analytics = new AnalyticsTab(account, context);
    m_lowerTabs->addTab(m_analytics, QStringLiteral("收益分析"));
    m_orders = new OrdersTab(account, context);
    m_lowerTabs->addTab(m_orders, QStringLiteral("委托查询"));
    m_lowerTabs->setTabToolTip(0, hotkeys::tooltip(hotkeys::Holdings));
    m_lowerTabs->setTabToolTip(3, hotkeys::tooltip(hotkeys::Orders));
    // each page is named by its tab, for assistive technology
    for (QTabWidget *tabs : {m_tradeTabs, m_lowerTabs}) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->widget(i)->setAccessibleName(tabs->tabText(i));
    }
    lowerLayout->addWidget(m_lowerTabs);
    outer->addWidget(lower, 1);

    connect(m_tradeTabs, &QTabWidget::currentChanged, this, &AccountPage::tradeTabChanged);
    connect(m_buy, &TradeTab::orderPlaced, this, &AccountPage::orderPlaced);
    connect(m_sell, &TradeTab::orderPlaced, this, &AccountPage::orderPlaced);
    connect(m_holdings, &HoldingsTab::sellRequested, this, &AccountPage::sellHolding);
    connect(m_lowerTabs, &QTabWidget::currentChanged, this, &AccountPage::lowerTabChanged);
    connect(m_orders, &OrdersTab::ordersCancelled, this, &AccountPage::ordersChanged);
    if (context.orders)
        connect(context.orders, &WaitingOrders::ordersChanged, this, &AccountPage::ordersChanged);
}

QString AccountPage::name(const QString &pattern) const
{
    return pattern.arg(m_account.prefix());
}

void AccountPage::setNavigationCaption(std::function<QString()> caption)
{
    m_holdings->setNavigationCaption(caption);
    m_history->setNavigationCaption(caption);
    m_orders->setNavigationCaption(caption);
    m_analytics->setNavigationCaption(std::move(caption));
}

void AccountPage::tradeTabChanged()
{
    m_buy->reset();
    m_sell->reset();
}

void AccountPage::orderPlaced()
{
    m_lowerTabs->setCurrentIndex(0);
    refreshHoldings();
    queryHistory();
    m_orders->query();
}

void AccountPage::ordersChanged()
{
    // only what is on show reads again; a hidden page reads all as it opens
    if (!isVisible())
        return;
    m_orders->query();
    // what a fill spent or freed shows on the panel at once, not at the next lookup
    m_buy->refreshAccountFigures();
    m_sell->refreshAccountFigures();
    if (m_lowerTabs->currentWidget() == m_holdings)
        refreshHoldings();
    else if (m_lowerTabs->currentWidget() == m_history)
        queryHistory();
}

void AccountPage::lowerTabChanged(int index)
{
    // the review is read afresh each time it is shown
    if (m_lowerTabs->widget(index) == m_analytics)
        m_analytics->load();
}

void AccountPage::refreshHoldings()
{
    m_holdings->refresh();
}

void AccountPage::queryHistory()
{
    m_history->query();
}

void AccountPage::holdingActivated()
{
    m_holdings->activateCurrent();
}

void AccountPage::sellHolding(const QString &code)
{
    m_tradeTabs->setCurrentIndex(1);
    m_sell->showCode(code);
}

void AccountPage::trade(TradeSide side, const QString &code)
{
    m_tradeTabs->setCurrentIndex(side == TradeSide::Buy ? 0 : 1);
    (side == TradeSide::Buy ? m_buy : m_sell)->showCode(code);
}

void AccountPage::showTrade(TradeSide side)
{
    TradeTab *tab = side == TradeSide::Buy ? m_buy : m_sell;
    m_tradeTabs->setCurrentWidget(tab);
    tab->codeField()->setFocus(Qt::ShortcutFocusReason);
}

void AccountPage::showOrders()
{
    m_lowerTabs->setCurrentWidget(m_orders);
    m_orders->query();
    GridKeys::focus(m_orders->view());
}

void AccountPage::showHoldings()
{
    m_lowerTabs->setCurrentWidget(m_holdings);
    refreshHoldings();
    GridKeys::focus(m_holdings->view());
}

void AccountPage::openShownChart()
{
    static_cast<TradeTab *>(m_tradeTabs->currentWidget())->openChart();
}

void AccountPage::prepareForShow()
{
    m_buy->reset();
    m_sell->reset();
    m_history->resetFilters(m_context.clock->today());
    m_orders->resetFilters(m_context.clock->today());

    m_tradeTabs->setCurrentIndex(0);
    m_lowerTabs->setCurrentIndex(0);

    refreshHoldings();
    queryHistory();
    m_orders->query();
}

} // namespace yanlan
