#pragma once

#include "ReportTab.h"

class QComboBox;
class QDate;
class QLineEdit;
class QTableView;

namespace yanlan {

struct AppContext;
class DateBox;
class GridFooter;
class HistoryModel;

// The trade-history tab of an account page: the filters (dates, direction, code or name), the
// grid of trades with the realised profit of every sale, 查 询 and 导 出.
class HistoryTab : public ReportTab
{
    Q_OBJECT
public:
    HistoryTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    // The filters as a page opens: the last month up to today, both directions, no text.
    void resetFilters(const QDate &today);

public slots:
    void query();

protected:
    GridData gridData() const override;

private:
    DateBox *m_begin = nullptr;
    DateBox *m_end = nullptr;
    QComboBox *m_direction = nullptr;
    QLineEdit *m_filterText = nullptr;
    QTableView *m_view = nullptr;
    HistoryModel *m_model = nullptr;
    GridFooter *m_footer = nullptr;
    bool m_opened = false;
};

} // namespace yanlan
