#include "WatchlistPage.h"

#include "AppContext.h"
#include "ChartWindows.h"
#include "GridKeys.h"
#include "PageWidgets.h"
#include "ReportGridView.h"
#include "StockLookupPopup.h"
#include "common/AccountCode.h"
#include "common/Messages.h"
#include "common/SecurityCode.h"
#include "common/Text.h"
#include "market/QuoteClient.h"
#include "reports/GridExport.h"
#include "reports/WatchlistModel.h"
#include "storage/WatchlistStore.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

namespace {

const QString SaveFailed = QStringLiteral("对不起,保存自选股失败!");
const QString NotACode = QStringLiteral("对不起,请输入六位证券代码!");

// Figures above the previous close red, below green, as the model's trend role says.
class TrendRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::ForegroundRole) {
            // figures that a refresh could not renew are the last good ones: greyed
            if (!QIdentityProxyModel::data(index, gridrole::Stale).toString().isEmpty())
                return QColor(0x90, 0x90, 0x90);
            const int trend = QIdentityProxyModel::data(index, gridrole::Trend).toInt();
            if (trend > 0)
                return QColor(0xd0, 0x00, 0x00);
            if (trend < 0)
                return QColor(0x00, 0x80, 0x00);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

WatchlistPage::WatchlistPage(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Watch"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 2, 2);
    layout->setSpacing(3);

    auto *top = new QHBoxLayout;
    top->setSpacing(4);
    const QString addCaption = QStringLiteral("添加自选：");
    top->addWidget(caption(addCaption, this));
    m_add = new QLineEdit(this);
    m_add->setObjectName(QStringLiteral("edt_WatchAdd"));
    m_add->setAccessibleName(addCaption);
    m_add->setFixedHeight(FieldHeight);
    m_add->setFixedWidth(fieldWidthFor(m_add->font(), {QStringLiteral("sh600000 浦发银行")}));
    m_add->setPlaceholderText(QStringLiteral("证券代码"));
    top->addWidget(m_add);
    m_exportButton = button(QStringLiteral("btn_WatchExport"), QStringLiteral("导 出"), this);
    top->addWidget(m_exportButton);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lbl_WatchStatus"));
    m_status->setAccessibleName(QStringLiteral("行情状态"));
    top->addWidget(m_status, 1, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(top);

    buildGrid(layout);

    // code, name or pinyin initials: the list under the field puts the chosen code in it
    new StockLookupPopup(m_add);
    connect(m_add, &QLineEdit::returnPressed, this, &WatchlistPage::addEntered);
    connect(m_view, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { openChart(index.row()); });
    connect(m_exportButton, &QPushButton::clicked, this, &WatchlistPage::exportGrid);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &WatchlistPage::sortBy);
    if (m_context.feed) {
        connect(m_context.feed, &QuoteFeed::cycleFinished, this, [this] {
            m_model->resort();
            showStatus();
        });
        connect(m_context.feed, &QuoteFeed::cycleFailed, this, &WatchlistPage::showStatus);
    }
    for (AccountCode account : AccountCode::all())
        m_accountTitles << account.defaultTitle();
}

void WatchlistPage::focusAddField()
{
    m_add->setFocus(Qt::OtherFocusReason);
}

void WatchlistPage::prepareForShow()
{
    reload();
    focusAddField();
    if (m_context.feed)
        m_context.feed->requestCycle();
}

void WatchlistPage::reload()
{
    QVector<WatchItem> items;
    QString error;
    QStringList unusable;
    if (!loadWatchlist(*m_context.ledger, items, &error, &unusable)) {
        m_context.prompter->inform(failureText(msg::ReadTableFailed, error));
        return;
    }
    reportUnusableCodes(unusable);
    m_listRead = true;
    m_model->setItems(items);
    // the last figures the feed has for them show at once
    if (m_context.feed) {
        for (const WatchItem &item : std::as_const(items)) {
            StockQuote quote;
            if (m_context.feed->latest(item.code, &quote, nullptr))
                m_model->setQuote(item.code, quote);
        }
    }
    subscribe();
}

void WatchlistPage::reportUnusableCodes(const QStringList &codes)
{
    QStringList fresh;
    for (const QString &code : codes) {
        if (!m_reportedCodes.contains(code)) {
            m_reportedCodes.insert(code);
            fresh << shownCode(code);
        }
    }
    if (fresh.isEmpty())
        return;
    m_context.prompter->inform(
        QStringLiteral("对不起,自选股中有 %1 个代码不是证券代码,已略过:%2\n请用 yanlan-ledger "
                       "check 检查账本。")
            .arg(fresh.size())
            .arg(fresh.join(QStringLiteral(", "))));
}

void WatchlistPage::subscribe()
{
    if (!m_context.feed)
        return;
    if (!isVisible()) {
        m_context.feed->unsubscribe(this);
        return;
    }
    m_context.feed->subscribe(
        this, m_model->codes(),
        [this](const QString &code, const StockQuote &quote) { m_model->setQuote(code, quote); });
}

void WatchlistPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    subscribe();
}

void WatchlistPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_context.feed)
        m_context.feed->unsubscribe(this);
}

void WatchlistPage::showStatus()
{
    if (!m_context.feed)
        return;
    QHash<QString, QString> stale;
    for (const QString &code : m_model->codes()) {
        if (const QString cause = m_context.feed->failureOf(code); !cause.isEmpty())
            stale.insert(code, cause);
    }
    m_model->setStale(stale);
    const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    QuoteFeed *feed = m_context.feed;
    if (feed->updatedNothing()) {
        m_status->setStyleSheet(QStringLiteral("color:#b00000;"));
        m_status->setText(QStringLiteral("行情未更新:%1").arg(feed->lastFailure()));
    } else if (feed->isStale()) {
        // some rows are fresh, the others keep their last figures: say which and why
        m_status->setStyleSheet(QStringLiteral("color:#b00000;"));
        m_status->setText(QStringLiteral("行情更新于 %1；%2 只证券未更新:%3")
                              .arg(now)
                              .arg(feed->failedCodeCount())
                              .arg(feed->lastFailure()));
    } else {
        m_status->setStyleSheet(QStringLiteral("color:#606060;"));
        m_status->setText(QStringLiteral("行情更新于 %1").arg(now));
    }
}

// The quote of a code typed to be added ("600000" looked up on both exchanges, "sh600000" as it
// stands); false after saying why there is none.
bool WatchlistPage::readQuoteToAdd(const QString &prefix, const QString &six, QString *code,
                                   QString *body)
{
    if (prefix.isEmpty()) {
        const LookupResult lookup = lookupQuote(m_context.quoteSettings, six);
        if (lookup.status == LookupResult::Status::ReadFailed) {
            m_context.prompter->inform(failureText(msg::ReadQuoteFailed, lookup.detail()));
            return false;
        }
        if (lookup.status == LookupResult::Status::NotFound) {
            m_context.prompter->inform(msg::QuoteNotFound);
            return false;
        }
        *code = lookup.prefixedCode;
        *body = lookup.body;
    } else {
        *code = prefix + six;
        const FetchResult reply = fetchQuotes(m_context.quoteSettings, {*code}).value(0);
        if (reply.ok && isNotFoundBody(reply.body)) {
            m_context.prompter->inform(msg::QuoteNotFound);
            return false;
        }
        if (!reply.ok) {
            m_context.prompter->inform(failureText(msg::ReadQuoteFailed, reply.detail()));
            return false;
        }
        *body = reply.body;
    }
    return true;
}

void WatchlistPage::buildGrid(QVBoxLayout *layout)
{
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("grd_Watch"));
    m_view->setAccessibleName(QStringLiteral("自选股"));
    m_model = new WatchlistModel(this);
    // thirteen columns share the page: widths for everyday figures (an index in the
    // thousands, a large cap's volume), wider ones still show with the columns dragged
    const QString price = QStringLiteral("3888.88");
    showReportGrid(m_view, m_model, {},
                   {{QStringLiteral("sh000000")},
                    {QStringLiteral("贵州茅台Ａ")},
                    {price},
                    {QStringLiteral("-88.88")},
                    {QStringLiteral("-10.00")},
                    {price},
                    {price},
                    {price},
                    {price},
                    {price},
                    {price},
                    {QStringLiteral("9999999")},
                    {QStringLiteral("999999.99")}},
                   layout);
    // over the grid's rows (the footer stays under the grid): rises red, falls green
    auto *coloured = new TrendRows(m_view);
    coloured->setSourceModel(m_view->model());
    m_view->setModel(coloured);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    // Enter opens the row's chart, Delete takes the row off, the menu key opens its menu
    GridKeys *keys = GridKeys::of(m_view);
    keys->onEnter = [this](int row) { openChart(row); };
    keys->onDelete = [this](int) { removeCurrent(); };
    keys->onMenu = [this](int row, const QPoint &at) {
        if (row >= m_model->dataRowCount())
            return;
        selectRow(row);
        QMenu *menu = contextMenuFor(row);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    };
}

void WatchlistPage::openChart(int row)
{
    if (m_context.charts && row >= 0 && row < m_model->dataRowCount())
        m_context.charts->openChart(m_model->codeAt(row));
}

void WatchlistPage::openCurrentChart()
{
    openChart(m_view->currentIndex().isValid() ? m_view->currentIndex().row() : -1);
}

void WatchlistPage::addEntered()
{
    // the keyboard stays in the field, ready for the next code (Enter elsewhere moves on)
    m_add->setFocus();
    const QString text = trimText(m_add->text());
    if (text.isEmpty())
        return;
    static const QRegularExpression form(QStringLiteral("^(sh|sz)?([0-9]{6})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        m_context.prompter->inform(NotACode);
        return;
    }
    const QString prefix = match.captured(1).toLower();
    const QString six = match.captured(2);
    // already on the list: shown, not added twice
    for (const QString &candidate :
         prefix.isEmpty() ? QStringList{QStringLiteral("sz") + six, QStringLiteral("sh") + six}
                          : QStringList{prefix + six}) {
        const int row = m_model->rowOf(candidate);
        if (row >= 0) {
            selectRow(row);
            m_add->clear();
            return;
        }
    }

    QString code;
    QString body;
    if (!readQuoteToAdd(prefix, six, &code, &body))
        return;

    const StockQuote quote = parseQuote(body);
    bool added = false;
    QString error;
    if (!addToWatchlist(*m_context.ledger, WatchItem{code, readableName(quote.name())}, &added,
                        &error)) {
        m_context.prompter->inform(failureText(SaveFailed, error));
        return;
    }
    reload();
    m_model->setQuote(code, quote);
    selectRow(m_model->rowOf(code));
    m_add->clear();
    m_add->setFocus();
}

void WatchlistPage::selectRow(int row)
{
    if (row < 0)
        return;
    GridKeys::setCurrentCell(m_view, row, 0);
    m_view->scrollTo(m_view->model()->index(row, 0));
}

void WatchlistPage::removeCurrent()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || m_model->isFooterRow(current.row()))
        return;
    const int row = current.row();
    QString error;
    if (!removeFromWatchlist(*m_context.ledger, m_model->codeAt(row), &error)) {
        m_context.prompter->inform(failureText(SaveFailed, error));
        return;
    }
    reload();
    selectRow(std::min(row, m_model->dataRowCount() - 1));
}

void WatchlistPage::exportGrid()
{
    yanlan::exportGrid(ExportKind::Watchlist, m_listRead, m_model->dataRowCount(), *m_model,
                       QString(), *m_context.fileChooser, *m_context.prompter, *m_context.clock);
}

void WatchlistPage::sortBy(int column)
{
    // a first click sorts up, the next one down, the third gives back the user's order
    QHeaderView *header = m_view->horizontalHeader();
    if (m_model->sortColumn() != column) {
        m_model->sort(column, Qt::AscendingOrder);
    } else if (m_model->sortOrder() == Qt::AscendingOrder) {
        m_model->sort(column, Qt::DescendingOrder);
    } else {
        m_model->sort(-1);
    }
    header->setSortIndicatorShown(m_model->sortColumn() >= 0);
    if (m_model->sortColumn() >= 0)
        header->setSortIndicator(column, m_model->sortOrder());
}

QMenu *WatchlistPage::contextMenuFor(int row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnu_Watch"));
    if (row < 0 || row >= m_model->dataRowCount())
        return menu;
    const QString six = m_model->codeAt(row).mid(2);
    QAction *remove = menu->addAction(QStringLiteral("删除自选"));
    // the menu finishes closing before the work starts: the work may wait on the network
    connect(remove, &QAction::triggered, this, [this, row] {
        QMetaObject::invokeMethod(
            this,
            [this, row] {
                selectRow(row);
                removeCurrent();
            },
            Qt::QueuedConnection);
    });
    menu->addSeparator();
    for (const TradeSide side : {TradeSide::Buy, TradeSide::Sell}) {
        QMenu *sub =
            menu->addMenu(side == TradeSide::Buy ? QStringLiteral("买入") : QStringLiteral("卖出"));
        for (AccountCode account : AccountCode::all()) {
            const int digit = account.digit();
            QAction *into =
                sub->addAction(m_accountTitles.value(digit - 1, account.defaultTitle()));
            connect(into, &QAction::triggered, this, [this, digit, side, six] {
                QMetaObject::invokeMethod(
                    this, [this, digit, side, six] { emit tradeRequested(digit, side, six); },
                    Qt::QueuedConnection);
            });
        }
    }
    return menu;
}

} // namespace yanlan
