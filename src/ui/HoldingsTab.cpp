#include "HoldingsTab.h"

#include "AppContext.h"
#include "ChartWindows.h"
#include "GridKeys.h"
#include "PageWidgets.h"
#include "ReportGridView.h"
#include "analytics/DailyRecord.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "reports/HoldingsModel.h"
#include "reports/HoldingsValuation.h"
#include "trading/OrderStore.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

namespace {

// Valuations the feed starts are nobody's request: what would be a message is kept back,
// and the grid keeps its last figures.
class QuietPrompter : public Prompter
{
public:
    void inform(const QString &) override { spoke = true; }
    bool confirm(const QString &) override
    {
        spoke = true;
        return false;
    }
    bool spoke = false;
};

// The feed writes the daily record at most this often; explicit refreshes always do.
constexpr qint64 DayRecordIntervalMs = qint64{5} * 60 * 1000;

} // namespace

HoldingsTab::HoldingsTab(AccountCode account, AppContext &context, QWidget *parent)
    : ReportTab(account, context, ExportKind::Holdings, parent)
{
    QVBoxLayout *layout = tabLayout();

    layout->addLayout(buildSummary());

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
                              {{QStringLiteral("000000")},
                               {QStringLiteral("精进电动-UW")},
                               {price},
                               {price},
                               {quantity},
                               {quantity},
                               {value},
                               {value}},
                              layout);

    connect(m_refreshButton, &QPushButton::clicked, this, &HoldingsTab::refresh);
    connect(m_view, &QTableView::doubleClicked, this, &HoldingsTab::activateCurrent);
    // Enter sells the row's holding as a double-click does; the menu key opens its menu
    GridKeys *keys = GridKeys::of(m_view);
    keys->onEnter = [this](int) { activateCurrent(); };
    keys->onMenu = [this](int row, const QPoint &at) { showContextMenu(row, at); };
    if (m_context.feed) {
        // a cycle that failed for some codes (the benchmark, say) still brings the others
        connect(m_context.feed, &QuoteFeed::cycleFinished, this, &HoldingsTab::followFeed);
        connect(m_context.feed, &QuoteFeed::cycleFailed, this, &HoldingsTab::followFeed);
    }
}

// 持股总市值, 资金余额 and the other figures of the account over the grid, with 刷 新 and 导 出.
QGridLayout *HoldingsTab::buildSummary()
{
    auto *summary = new QGridLayout;
    summary->setHorizontalSpacing(4);
    summary->setVerticalSpacing(2);
    const QStringList labels{QStringLiteral("持股总市值："), QStringLiteral("资金余额："),
                             QStringLiteral("资产总值："),   QStringLiteral("初始资金："),
                             QStringLiteral("盈亏总额："),   QStringLiteral("盈亏率(%)：")};
    const QStringList suffixes{QStringLiteral("SZ"), QStringLiteral("YE"),  QStringLiteral("ZE"),
                               QStringLiteral("QC"), QStringLiteral("YKE"), QStringLiteral("YKL")};
    for (int i = 0; i < labels.size(); ++i) {
        QLineEdit *box =
            readOnlyField(name(QStringLiteral("edt_%1_")) + suffixes.at(i), labels.at(i), this);
        box->setAlignment(Qt::AlignRight);
        summary->addWidget(caption(labels.at(i), this), i / 3, (i % 3) * 2);
        summary->addWidget(box, i / 3, (i % 3) * 2 + 1);
        m_summary.append(box);
    }
    // what waiting buys hold back of the cash, under the cash
    m_frozen =
        readOnlyField(name(QStringLiteral("edt_%1_DJZJ")), QStringLiteral("冻结资金："), this);
    m_frozen->setAlignment(Qt::AlignRight);
    summary->addWidget(caption(QStringLiteral("冻结资金："), this), 2, 2);
    summary->addWidget(m_frozen, 2, 3);
    m_refreshButton = button(name(QStringLiteral("btn_%1SX")), QStringLiteral("刷 新"), this);
    auto *exportButton = button(name(QStringLiteral("btn_%1SX_DC")), QStringLiteral("导 出"), this);
    summary->addWidget(m_refreshButton, 0, 6);
    summary->addWidget(exportButton, 1, 6);
    connect(exportButton, &QPushButton::clicked, this, &HoldingsTab::exportGrid);
    return summary;
}

void HoldingsTab::refresh()
{
    m_refreshButton->setEnabled(false);
    m_view->setUpdatesEnabled(false);
    const HoldingsRefresh result = refreshHoldingsAndRecordDay(
        m_account, *m_context.ledger, m_context.quoteSettings, *m_context.clock,
        *m_context.prompter, m_context.rules.reckonsCosts(m_account));
    m_sinceDayRecorded.start();
    showRefresh(result);
    m_view->setUpdatesEnabled(true);
    m_refreshButton->setEnabled(true);
}

void HoldingsTab::showRefresh(const HoldingsRefresh &result)
{
    m_listOpened = result.listOpened;
    m_listRows = result.listRowCount;
    // the table is rebuilt only once the list of bought stocks could be read; the grid keeps
    // its place, and the keyboard stays where the user left it
    if (result.listOpened) {
        const GridPlace keep(m_view);
        m_model->setRows(result.rows);
    }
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
    subscribe();
    FrozenFigures frozen;
    QString error;
    if (orderstore::readFrozen(*m_context.ledger, m_account, QString(), &frozen, &error))
        m_frozen->setText(formatFixed2(frozen.cash));
    else
        m_frozen->clear();
}

void HoldingsTab::subscribe()
{
    if (!m_context.feed)
        return;
    QStringList codes;
    for (const HoldingRow &row : m_model->rows())
        codes << row.gp;
    if (!isVisible() || codes.isEmpty()) {
        m_context.feed->unsubscribe(this);
        return;
    }
    // the benchmark rides along for the daily record
    codes << BenchmarkCode;
    m_context.feed->subscribe(this, codes,
                              [this](const QString &, const StockQuote &) { m_fresh = true; });
}

void HoldingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    subscribe();
}

void HoldingsTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_context.feed)
        m_context.feed->unsubscribe(this);
}

void HoldingsTab::followFeed()
{
    if (!m_fresh || !isVisible() || !m_context.feed)
        return;
    m_fresh = false;
    const bool recordDay =
        !m_sinceDayRecorded.isValid() || m_sinceDayRecorded.elapsed() >= DayRecordIntervalMs;
    QuietPrompter quiet;
    QuoteFeed *feed = m_context.feed;
    const HoldingsRefresh result = refreshHoldingsAndRecordDay(
        m_account, *m_context.ledger,
        [feed](const QStringList &codes) { return feed->latestReplies(codes); }, *m_context.clock,
        quiet, m_context.rules.reckonsCosts(m_account), recordDay);
    if (quiet.spoke || !result.completed)
        return; // the last figures stay
    if (recordDay)
        m_sinceDayRecorded.start();
    showRefresh(result);
    m_refreshButton->setEnabled(true);
}

ReportTab::GridData HoldingsTab::gridData() const
{
    return {m_listOpened, m_listRows, m_model};
}

int HoldingsTab::holdingRowAt(const QModelIndex &index) const
{
    if (!index.isValid() || m_model->isFooterRow(index.row()))
        return -1; // the footer is not a holding
    return index.row();
}

void HoldingsTab::showContextMenu(int viewRow, const QPoint &globalPosition)
{
    const int row = holdingRowAt(m_view->model()->index(viewRow, 0));
    if (row < 0 || !m_context.charts)
        return;
    // the prefixed code names the exchange: no lookup needed
    const QString code = trimText(m_model->rows().at(row).gp);
    QMenu menu(m_view);
    menu.setObjectName(QStringLiteral("mnu_Holding"));
    QAction *chart = menu.addAction(QStringLiteral("查看走势"));
    connect(chart, &QAction::triggered, this, [this, code] { m_context.charts->openChart(code); });
    menu.exec(globalPosition);
}

void HoldingsTab::activateCurrent()
{
    const int row = holdingRowAt(m_view->currentIndex());
    if (row >= 0)
        emit sellRequested(trimText(m_model->rows().at(row).gpCode));
}

} // namespace yanlan
