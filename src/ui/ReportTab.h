#pragma once

#include "common/AccountCode.h"
#include "reports/GridExport.h"

#include <QWidget>
#include <functional>

class QAbstractTableModel;
class QVBoxLayout;

namespace yanlan {

struct AppContext;
class DateBox;

// What the tabs of an account page that show a report grid have in common: the account and
// the program's services, object names made from the account's prefix, and 导 出 of the grid
// under the caption of the account's navigation button.
class ReportTab : public QWidget
{
    Q_OBJECT
public:
    // The caption of the account's navigation button, used for export file names.
    void setNavigationCaption(std::function<QString()> caption)
    {
        m_navigationCaption = std::move(caption);
    }

public slots:
    void exportGrid();

protected:
    // The grid as the export sees it: whether the data behind it could be read, how many
    // rows of data it has (the footer aside) and the model to write.
    struct GridData
    {
        bool opened = false;
        int rowCount = 0;
        const QAbstractTableModel *model = nullptr;
    };

    ReportTab(AccountCode account, AppContext &context, ExportKind kind, QWidget *parent);

    virtual GridData gridData() const = 0;
    QString name(const QString &pattern) const; // "%1" → prefix
    QString navigationCaption() const;
    // The tab's own layout: a column with narrow margins.
    QVBoxLayout *tabLayout();
    // A date box of a filter starting at today, with its object name ("%1" → prefix) and the
    // caption of its label as its accessible name.
    DateBox *dateBox(const QString &namePattern, const QString &caption);

    AccountCode m_account;
    AppContext &m_context;

private:
    ExportKind m_kind;
    std::function<QString()> m_navigationCaption;
};

} // namespace yanlan
