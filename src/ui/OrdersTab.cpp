#include "OrdersTab.h"

#include "AppContext.h"
#include "DateBox.h"
#include "GridKeys.h"
#include "OrdersModel.h"
#include "PageWidgets.h"
#include "ReportGridView.h"
#include "common/Messages.h"
#include "trading/OrderCancel.h"
#include "trading/WaitingOrders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

OrdersTab::OrdersTab(AccountCode account, AppContext &context, QWidget *parent)
    : ReportTab(account, context, ExportKind::Orders, parent)
{
    QVBoxLayout *layout = tabLayout();

    auto *filters = new QHBoxLayout;
    filters->setSpacing(3);
    m_begin = dateBox(QStringLiteral("dt_%1WTBegin"), QStringLiteral("委托日期："));
    m_end = dateBox(QStringLiteral("dt_%1WTEnd"), QStringLiteral("至"));
    auto *queryButton = button(name(QStringLiteral("btn_%1WTQry")), QStringLiteral("查 询"), this);
    auto *cancelButton = button(name(QStringLiteral("btn_%1CD")), QStringLiteral("撤 单"), this);
    auto *cancelAllButton =
        button(name(QStringLiteral("btn_%1QBCD")), QStringLiteral("全部撤单"), this);
    auto *exportButton = button(name(QStringLiteral("btn_%1WT_DC")), QStringLiteral("导 出"), this);
    filters->addWidget(new QLabel(QStringLiteral("委托日期："), this));
    filters->addWidget(m_begin);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(m_end);
    for (QPushButton *b : {queryButton, cancelButton, cancelAllButton, exportButton})
        filters->addWidget(b);
    filters->addStretch();
    layout->addLayout(filters);

    m_view = new QTableView(this);
    m_view->setObjectName(name(QStringLiteral("gd_%1WT")));
    m_view->setAccessibleName(QStringLiteral("委托查询"));
    m_model = new OrdersModel(this);
    showReportGrid(m_view, m_model, {},
                   {{QStringLiteral("2026-12-31 23:59:59")},
                    {QStringLiteral("000000")},
                    {QStringLiteral("精进电动-UW")},
                    {QStringLiteral("买入")},
                    {QStringLiteral("最优五档即时成交剩余转限价")},
                    {QStringLiteral("1500.000")},
                    {QStringLiteral("99999999")},
                    {QStringLiteral("99999999")},
                    {QStringLiteral("1500.000")},
                    {QStringLiteral("已报")},
                    {QStringLiteral("对不起,帐户余额不足!")}},
                   layout);

    connect(queryButton, &QPushButton::clicked, this, &OrdersTab::query);
    connect(cancelButton, &QPushButton::clicked, this, &OrdersTab::cancelSelected);
    connect(cancelAllButton, &QPushButton::clicked, this, &OrdersTab::cancelAll);
    connect(exportButton, &QPushButton::clicked, this, &OrdersTab::exportGrid);
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !m_model->isFooterRow(index.row()) &&
            m_model->rows().at(index.row()).state == OrderState::Waiting)
            cancelRow(index.row());
    });
    // Delete cancels the selected order, as 撤 单 does; its menu (right click, menu key) too
    GridKeys *keys = GridKeys::of(m_view);
    keys->onDelete = [this](int) { cancelSelected(); };
    keys->onMenu = [this](int row, const QPoint &at) { showContextMenu(row, at); };
}

void OrdersTab::showContextMenu(int row, const QPoint &globalPosition)
{
    if (row < 0 || row >= m_model->dataRowCount())
        return;
    QMenu menu(m_view);
    menu.setObjectName(QStringLiteral("mnu_Order"));
    QAction *cancel = menu.addAction(QStringLiteral("撤 单"));
    cancel->setEnabled(m_model->rows().at(row).state == OrderState::Waiting);
    connect(cancel, &QAction::triggered, this, [this, row] {
        // the menu finishes closing before the question opens
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                if (row < m_model->dataRowCount())
                    cancelRow(row);
            },
            Qt::QueuedConnection);
    });
    menu.exec(globalPosition);
}

void OrdersTab::resetFilters(const QDate &today)
{
    m_begin->setFilledDate(today);
    m_end->setFilledDate(today);
    m_begin->setToday(today);
    m_end->setToday(today);
}

void OrdersTab::query()
{
    QDate begin = m_begin->filledDate();
    QDate end = m_end->filledDate();
    // an empty box leaves that end of the range open
    if (!begin.isValid())
        begin = QDate(1900, 1, 1);
    if (!end.isValid())
        end = QDate(9999, 12, 30);
    QVector<OrderRecord> rows;
    QString error;
    m_opened = orderstore::readOrders(*m_context.ledger, m_account, begin, end, &rows, &error);
    if (!m_opened) {
        m_context.prompter->inform(failureText(msg::ReadTableFailed, error));
        return;
    }
    // the grid keeps its place; the keyboard stays where the user left it
    const GridPlace keep(m_view);
    m_model->setRows(rows);
}

void OrdersTab::cancelRow(int row)
{
    if (!cancelOrder(m_model->rows().at(row), *m_context.ledger, *m_context.prompter,
                     *m_context.clock, sessionsRule()))
        return;
    if (m_context.orders)
        m_context.orders->reload();
    query();
    emit ordersCancelled();
}

void OrdersTab::cancelSelected()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || m_model->isFooterRow(current.row())) {
        m_context.prompter->inform(QStringLiteral("对不起,请先选择要撤销的委托!"));
        return;
    }
    cancelRow(current.row());
}

bool OrdersTab::sessionsRule() const
{
    const TradeRuleSettings &rules = m_context.rules.of(m_account);
    return rules.enabled && rules.sessionsOnly;
}

void OrdersTab::cancelAll()
{
    if (cancelAllOrders(m_account, *m_context.ledger, *m_context.prompter, *m_context.clock,
                        sessionsRule()) == 0)
        return;
    if (m_context.orders)
        m_context.orders->reload();
    query();
    emit ordersCancelled();
}

ReportTab::GridData OrdersTab::gridData() const
{
    return {m_opened, m_model->dataRowCount(), m_model};
}

} // namespace yanlan
