#include "HistoryTab.h"

#include "AppContext.h"
#include "DateBox.h"
#include "PageWidgets.h"
#include "ReportGridView.h"
#include "common/Dates.h"
#include "common/Text.h"
#include "reports/HistoryModel.h"
#include "reports/TradeHistory.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

HistoryTab::HistoryTab(AccountCode account, AppContext &context, QWidget *parent)
    : ReportTab(account, context, ExportKind::History, parent)
{
    QVBoxLayout *layout = tabLayout();

    auto *filters = new QHBoxLayout;
    filters->setSpacing(3);
    m_begin = dateBox(QStringLiteral("dt_%1Begin"), QStringLiteral("交易日期："));
    m_end = dateBox(QStringLiteral("dt_%1End"), QStringLiteral("至"));
    m_direction = new QComboBox(this);
    m_direction->setObjectName(name(QStringLiteral("cmb_%1Type")));
    m_direction->setAccessibleName(QStringLiteral("交易类型："));
    m_direction->addItems({QString(), QStringLiteral("买入"), QStringLiteral("卖出")});
    m_direction->setCurrentIndex(-1);
    m_filterText = new QLineEdit(this);
    m_filterText->setObjectName(name(QStringLiteral("edt_F%1Code")));
    m_filterText->setAccessibleName(QStringLiteral("证券代码名称："));
    m_filterText->setFixedWidth(90);
    auto *queryButton = button(name(QStringLiteral("btn_Qry%1")), QStringLiteral("查 询"), this);
    auto *exportButton =
        button(name(QStringLiteral("btn_Qry%1_DC")), QStringLiteral("导 出"), this);
    filters->addWidget(new QLabel(QStringLiteral("交易日期："), this));
    filters->addWidget(m_begin);
    filters->addWidget(new QLabel(QStringLiteral("至"), this));
    filters->addWidget(m_end);
    filters->addWidget(new QLabel(QStringLiteral("交易类型："), this));
    filters->addWidget(m_direction);
    filters->addWidget(new QLabel(QStringLiteral("证券代码名称："), this));
    filters->addWidget(m_filterText);
    filters->addWidget(queryButton);
    filters->addWidget(exportButton);
    filters->addStretch();
    layout->addLayout(filters);

    static const char *const gridNames[] = {"gd_DXList", "gd_ZXList", "gd_CXList"};
    m_view = new QTableView(this);
    m_view->setObjectName(QString::fromLatin1(gridNames[m_account.digit() - 1]));
    m_view->setAccessibleName(QStringLiteral("交易明细"));
    m_model = new HistoryModel(this);
    // a name with a suffix, a trade time, nine-digit quantities, prices of an index with
    // three decimals, twelve-digit amounts with a sign
    const QString price = QStringLiteral("15000.000");
    const QString amount = QStringLiteral("-999999999999.99");
    m_footer = showReportGrid(m_view, m_model, {HistoryModel::Sy},
                              {{QStringLiteral("000000")},
                               {QStringLiteral("精进电动-UW")},
                               {QStringLiteral("2026-12-31 23:59:59")},
                               {QStringLiteral("买入")},
                               {QStringLiteral("999999999")},
                               {price},
                               {amount},
                               {price},
                               {amount},
                               {QStringLiteral("9999999.99")}},
                              layout);

    connect(queryButton, &QPushButton::clicked, this, &HistoryTab::query);
    connect(exportButton, &QPushButton::clicked, this, &HistoryTab::exportGrid);
}

void HistoryTab::resetFilters(const QDate &today)
{
    m_end->setFilledDate(today);
    m_begin->setFilledDate(historyRangeBegin(today));
    m_begin->setToday(today);
    m_end->setToday(today);
    m_direction->setCurrentIndex(-1);
    m_filterText->clear();
}

void HistoryTab::query()
{
    HistoryFilter filter;
    filter.begin = m_begin->filledDate();
    filter.end = m_end->filledDate();
    filter.direction = historyDirection(m_direction->currentText());
    filter.text = trimText(m_filterText->text());
    const bool withCosts = m_context.rules.reckonsCosts(m_account);
    const HistoryResult result =
        queryHistory(m_account, filter, *m_context.ledger, *m_context.prompter, withCosts);
    m_opened = result.opened;
    // 费用 comes or goes; the grid fits its columns again on the reset this makes
    m_model->setShowCosts(withCosts);
    m_model->setRows(result.rows, filter.direction.has_value());
}

ReportTab::GridData HistoryTab::gridData() const
{
    return {m_opened, m_model->dataRowCount(), m_model};
}

} // namespace yanlan
