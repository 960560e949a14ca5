#pragma once

#include "ReportTab.h"

class QDate;
class QPoint;
class QTableView;

namespace yanlan {

struct AppContext;
class DateBox;
class OrdersModel;

// The 委托查询 tab of an account page: the account's orders at a price between two days
// (today at first), 查 询, 撤 单 of the selected waiting order, 全部撤单 and 导 出; a double-click
// on a waiting order, Delete on the selected one or 撤 单 in its menu asks to cancel it.
class OrdersTab : public ReportTab
{
    Q_OBJECT
public:
    OrdersTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    void resetFilters(const QDate &today);
    OrdersModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

public slots:
    void query();
    void cancelSelected();
    void cancelAll();
    // the account trades by the rules with 仅在交易时段成交: cancels keep the exchanges' hours
    bool sessionsRule() const;

signals:
    // Orders were cancelled: the page's figures read again.
    void ordersCancelled();

protected:
    GridData gridData() const override;

private:
    void cancelRow(int row);
    void showContextMenu(int row, const QPoint &globalPosition);

    DateBox *m_begin = nullptr;
    DateBox *m_end = nullptr;
    QTableView *m_view = nullptr;
    OrdersModel *m_model = nullptr;
    bool m_opened = false;
};

} // namespace yanlan
