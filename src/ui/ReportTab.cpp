#include "ReportTab.h"

#include "AppContext.h"
#include "DateBox.h"

#include <QVBoxLayout>

namespace yanlan {

ReportTab::ReportTab(AccountCode account, AppContext &context, ExportKind kind, QWidget *parent)
    : QWidget(parent), m_account(account), m_context(context), m_kind(kind)
{
}

void ReportTab::exportGrid()
{
    const GridData grid = gridData();
    yanlan::exportGrid(m_kind, grid.opened, grid.rowCount, *grid.model, navigationCaption(),
                       *m_context.fileChooser, *m_context.prompter, *m_context.clock);
}

QString ReportTab::name(const QString &pattern) const
{
    return pattern.arg(m_account.prefix());
}

QVBoxLayout *ReportTab::tabLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    return layout;
}

DateBox *ReportTab::dateBox(const QString &namePattern, const QString &caption)
{
    auto *box = new DateBox(m_context.clock->today(), this);
    box->setObjectName(name(namePattern));
    box->setAccessibleName(caption);
    return box;
}

QString ReportTab::navigationCaption() const
{
    return m_navigationCaption ? m_navigationCaption() : m_account.defaultTitle();
}

} // namespace yanlan
