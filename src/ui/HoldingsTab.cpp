#include "HoldingsTab.h"

#include "AppContext.h"
#include "PageWidgets.h"
#include "ReportGridView.h"
#include "common/Text.h"
#include "reports/HoldingsModel.h"
#include "analytics/DailyRecord.h"
#include "reports/HoldingsValuation.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

HoldingsTab::HoldingsTab(AccountCode account, AppContext &context, QWidget *parent)
    : ReportTab(account, context, ExportKind::Holdings, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto *summary = new QGridLayout;
    summary->setHorizontalSpacing(4);
    summary->setVerticalSpacing(2);
    const QStringList labels{QStringLiteral("持股总市值："), QStringLiteral("资金余额："),
                             QStringLiteral("资产总值："), QStringLiteral("初始资金："),
                             QStringLiteral("盈亏总额："), QStringLiteral("盈亏率(%)：")};
    const QStringList suffixes{QStringLiteral("SZ"), QStringLiteral("YE"), QStringLiteral("ZE"),
                               QStringLiteral("QC"), QStringLiteral("YKE"), QStringLiteral("YKL")};
    for (int i = 0; i < labels.size(); ++i) {
        QLineEdit *box = readOnlyField(name(QStringLiteral("edt_%1_")) + suffixes.at(i), labels.at(i), this);
        box->setAlignment(Qt::AlignRight);
        summary->addWidget(caption(labels.at(i), this), i / 3, (i % 3) * 2);
        summary->addWidget(box, i / 3, (i % 3) * 2 + 1);
        m_summary.append(box);
    }
    m_refreshButton = button(name(QStringLiteral("btn_%1SX")), QStringLiteral("刷 新"), this);
    auto *exportButton = button(name(QStringLiteral("btn_%1SX_DC")), QStringLiteral("导 出"), this);
    summary->addWidget(m_refreshButton, 0, 6);
    summary->addWidget(exportButton, 1, 6);
    layout->addLayout(summary);

    static const char *const gridNames[] = {"gd_CG", "gd_ZXCG", "gd_CXCG"};
    m_view = new QTableView(this);
    m_view->setObjectName(QString::fromLatin1(gridNames[m_account.digit() - 1]));
    m_view->setAccessibleName(QStringLiteral("持股表"));
    m_model = new HoldingsModel(this);
    // a name with a suffix, prices of an index with three decimals, nine-digit quantities,
    // twelve-digit values with a sign
    const QString price = QStringLiteral("15000.000");
    const QString quantity = QStringLiteral("999999999");
    const QString value = QStringLiteral("-999999999999.99");
    m_footer = showReportGrid(m_view, m_model, {HoldingsModel::Fdyk, HoldingsModel::Ykl},
                              {{QStringLiteral("000000")}, {QStringLiteral("精进电动-UW")}, {price},
                               {price}, {quantity}, {quantity}, {value}, {value}},
                              layout);

    connect(m_refreshButton, &QPushButton::clicked, this, &HoldingsTab::refresh);
    connect(exportButton, &QPushButton::clicked, this, &HoldingsTab::exportGrid);
    connect(m_view, &QTableView::doubleClicked, this, &HoldingsTab::activateCurrent);
}

void HoldingsTab::refresh()
{
    m_refreshButton->setEnabled(false);
    m_view->setUpdatesEnabled(false);
    const HoldingsRefresh result = refreshHoldingsAndRecordDay(
        m_account, *m_context.ledger, m_context.quoteSettings, *m_context.clock, *m_context.prompter,
        m_context.rules.reckonsCosts(m_account));
    m_listOpened = result.listOpened;
    m_listRows = result.listRowCount;
    // the table is rebuilt only once the list of bought stocks could be read
    if (result.listOpened) {
        m_model->setRows(result.rows);
        if (!result.rows.isEmpty())
            m_view->setCurrentIndex(m_view->model()->index(0, 0));
    }
    m_view->setUpdatesEnabled(true);
    if (result.summary) {
        m_summary[0]->setText(result.summary->marketValue);
        if (result.summary->accountRead) {
            m_summary[1]->setText(result.summary->cash);
            m_summary[2]->setText(result.summary->total);
            m_summary[3]->setText(result.summary->initial);
            m_summary[4]->setText(result.summary->profit);
            m_summary[5]->setText(result.summary->rate);
            for (QLineEdit *box : {m_summary[4], m_summary[5]})
                showProfitColour(box);
        }
    }
    m_refreshButton->setEnabled(true);
}

ReportTab::GridData HoldingsTab::gridData() const
{
    return {m_listOpened, m_listRows, m_model};
}

void HoldingsTab::activateCurrent()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || m_model->isFooterRow(current.row()))
        return; // the footer is not a holding
    emit sellRequested(trimText(m_model->rows().at(current.row()).gpCode));
}

} // namespace yanlan
