#pragma once

#include "common/AccountCode.h"

#include <QWidget>
#include <functional>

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
class HistoryTab : public QWidget
{
    Q_OBJECT
public:
    HistoryTab(AccountCode account, AppContext &context, QWidget *parent = nullptr);

    void setNavigationCaption(std::function<QString()> caption)
    {
        m_navigationCaption = std::move(caption);
    }
    // The filters as a page opens: the last month up to today, both directions, no text.
    void resetFilters(const QDate &today);

public slots:
    void query();
    void exportGrid();

private:
    QString name(const QString &pattern) const; // "%1" → prefix
    QString navigationCaption() const;

    AccountCode m_account;
    AppContext &m_context;
    std::function<QString()> m_navigationCaption;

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
