#include "TradeTab.h"

#include "AppContext.h"
#include "BrowserLauncher.h"
#include "ChartWindows.h"
#include "CommitLineEdit.h"
#include "FigureGroup.h"
#include "FigureLabel.h"
#include "HotKeys.h"
#include "PageWidgets.h"
#include "StockLookupPopup.h"
#include "common/Messages.h"
#include "trading/AvailableFigures.h"
#include "trading/BuyOrder.h"
#include "trading/LimitChecks.h"
#include "trading/LimitOrder.h"
#include "trading/MarketOrder.h"
#include "trading/RulesPanel.h"
#include "trading/SellOrder.h"
#include "trading/TradeMessages.h"
#include "trading/WaitingOrders.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

TradeTab::TradeTab(AccountCode account, TradeSide side, AppContext &context, QWidget *parent)
    : QWidget(parent), m_account(account), m_side(side), m_context(context)
{
    createFields();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 2, 1, 0);
    row->setSpacing(2);
    row->addLayout(buildForm());
    row->addLayout(buildFigures());
    row->addWidget(buildQuoteGrid(side == TradeSide::Buy ? QString() : QStringLiteral("_1")));
    row->addStretch(1); // the room a larger window gives goes right of the panel
    fitFieldsToFont();

    // the quote is read right after the code: one Tab stop, the arrows inside it
    QWidget::setTabOrder(buildFigureGroup()->placeAfter(m_code), m_orderType);
    QWidget::setTabOrder(m_orderType, m_limitPrice);
    QWidget::setTabOrder(m_limitPrice, m_quantity);
    QWidget::setTabOrder(m_quantity, m_button);

    connect(m_code, &CommitLineEdit::committed, this, &TradeTab::lookup);
    connect(m_button, &QPushButton::clicked, this, &TradeTab::placeOrder);
    connect(m_quantity, &QLineEdit::textChanged, this, &TradeTab::showEstimatedCosts);
    connect(m_orderType, &QComboBox::currentIndexChanged, this, &TradeTab::orderTypeChanged);
    connect(m_limitPrice, &QDoubleSpinBox::valueChanged, this, [this] {
        showBuyable();
        showEstimatedCosts();
    });
}

void TradeTab::createFields()
{
    const bool buySide = m_side == TradeSide::Buy;
    // object names differ between the tabs only by these parts
    const QString codeName = buySide ? QStringLiteral("edt_%1Code") : QStringLiteral("edt_%1Code2");
    const QString nameName = buySide ? QStringLiteral("edt_%1Name") : QStringLiteral("edt_%1Name2");
    const QString priceName = buySide ? QStringLiteral("edt_%1DJ") : QStringLiteral("edt_%1DJ2");
    const QString quantityName =
        buySide ? QStringLiteral("edt_%1SL") : QStringLiteral("edt_%1OutSL");
    const QString buttonName = buySide ? QStringLiteral("btn_%1GR") : QStringLiteral("btn_%1MC");
    const QString buttonText = buySide ? QStringLiteral("买入") : QStringLiteral("卖出");

    m_code = new CommitLineEdit(this);
    m_code->setObjectName(name(codeName));
    m_code->setAccessibleName(QStringLiteral("证券代码："));
    m_code->setFixedHeight(FieldHeight);
    // a code, part of a name or pinyin initials: the list under the field offers the matches
    new StockLookupPopup(m_code);
    m_name = readOnlyField(name(nameName), QStringLiteral("证券名称："), this);
    m_price = readOnlyField(name(priceName), QStringLiteral("最新价格："), this);
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(name(quantityName));
    m_quantity->setAccessibleName(buySide ? QStringLiteral("买入数量：")
                                          : QStringLiteral("卖出数量："));
    m_quantity->setFixedHeight(FieldHeight);
    // whole shares only; the order still checks what it is given
    m_quantity->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_quantity));
    m_button = button(name(buttonName), buttonText, this);
    createOrderTypeFields();
    // why the security cannot be traded, beside the button that stays
    m_notice = new QLabel(this);
    m_notice->setObjectName(
        name(buySide ? QStringLiteral("lbl_%1Notice") : QStringLiteral("lbl_%1Notice2")));
    m_notice->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold;"));
    m_notice->setAccessibleName(QStringLiteral("交易提示"));
    // right over the button, in the place of the estimated costs (a security that cannot be
    // traded has none); it never widens the form
    m_notice->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_notice->setFixedHeight(16);
    m_notice->hide();
}

void TradeTab::createOrderTypeFields()
{
    const bool buySide = m_side == TradeSide::Buy;
    m_orderType = new QComboBox(this);
    m_orderType->setObjectName(
        name(buySide ? QStringLiteral("cmb_%1WTFS") : QStringLiteral("cmb_%1WTFS2")));
    m_orderType->setAccessibleName(QStringLiteral("委托方式："));
    m_orderType->addItem(msg::trade::MarketOrder, int(OrderKind::AtLatest));
    m_orderType->addItem(msg::trade::LimitOrder, int(OrderKind::Limit));
    m_orderType->setFixedHeight(FieldHeight);
    m_limitPrice = new QDoubleSpinBox(this);
    m_limitPrice->setObjectName(
        name(buySide ? QStringLiteral("edt_%1WTJG") : QStringLiteral("edt_%1WTJG2")));
    m_limitPrice->setAccessibleName(QStringLiteral("委托价格："));
    m_limitPrice->setFixedHeight(FieldHeight);
    m_limitPrice->setRange(0, 99999);
    m_limitPrice->setDecimals(2);
    m_limitPrice->setSingleStep(0.01);
    m_limitPrice->setEnabled(false);
    m_costs = new QLabel(this);
    m_costs->setObjectName(
        name(buySide ? QStringLiteral("lbl_%1FY") : QStringLiteral("lbl_%1FY2")));
    m_costs->setStyleSheet(QStringLiteral("color:#7a0c0c;"));
    m_costs->setFixedHeight(16);
    // a long cost line must not push the quote grid out of the tab
    m_costs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QGridLayout *TradeTab::buildForm()
{
    auto *form = new QGridLayout;
    form->setVerticalSpacing(1);
    form->setHorizontalSpacing(2);
    // each caption labels its field, so that assistive technology names the field by it (a
    // combo box is otherwise heard by its current item alone)
    const auto labelled = [this](const QString &text, QWidget *field) {
        QLabel *label = caption(text, this);
        label->setBuddy(field);
        return label;
    };
    form->addWidget(labelled(QStringLiteral("证券代码："), m_code), 0, 0);
    form->addWidget(m_code, 0, 1);
    form->addWidget(caption(QStringLiteral("证券名称："), this), 1, 0);
    form->addWidget(m_name, 1, 1);
    form->addWidget(caption(QStringLiteral("最新价格："), this), 2, 0);
    form->addWidget(m_price, 2, 1);
    // the order's type and price between the latest price and the quantity
    form->addWidget(labelled(QStringLiteral("委托方式："), m_orderType), 3, 0);
    form->addWidget(m_orderType, 3, 1);
    form->addWidget(labelled(QStringLiteral("委托价格："), m_limitPrice), 4, 0);
    form->addWidget(m_limitPrice, 4, 1);
    form->addWidget(labelled(m_quantity->accessibleName(), m_quantity), 5, 0);
    form->addWidget(m_quantity, 5, 1);
    // the estimated costs take the caption's room too, and the notice theirs
    auto *costsOrNotice = new QHBoxLayout;
    costsOrNotice->setContentsMargins(0, 0, 0, 0);
    costsOrNotice->addWidget(m_costs);
    costsOrNotice->addWidget(m_notice);
    form->addLayout(costsOrNotice, 6, 0, 1, 2);
    form->addWidget(m_button, 7, 1);
    return form;
}

QVBoxLayout *TradeTab::buildFigures()
{
    const bool buySide = m_side == TradeSide::Buy;
    // the buy tab has the stock-list link right of its code field, above the figures
    auto *figures = new QVBoxLayout;
    figures->setSpacing(0);
    // the chart button under the stock-list link (the sell tab has the button alone), so
    // that the column is no wider than its figures
    if (buySide)
        figures->addWidget(buildStockListLink(), 0, Qt::AlignLeft);
    figures->addWidget(buildChartButton(), 0, Qt::AlignLeft);
    if (buySide) {
        m_figures = {
            figureBox(name(QStringLiteral("lbl_%1KME")), QStringLiteral("可用余额"), this, figures),
            figureBox(name(QStringLiteral("lbl_%1KML")), QStringLiteral("可买数量"), this,
                      figures)};
    } else {
        m_figures = {figureBox(name(QStringLiteral("lbl_%1KMSL")), QStringLiteral("可卖数量"), this,
                               figures)};
    }
    figures->addStretch();
    return figures;
}

FigureGroup *TradeTab::buildFigureGroup()
{
    auto *group = new FigureGroup(this);
    group->addField(m_name, QStringLiteral("证券名称"));
    group->addField(m_price, QStringLiteral("最新价格"));
    for (FigureLabel *figure : std::as_const(m_figures))
        group->addFigure(figure);
    group->addFigure(m_costs);
    const QStringList captions = quoteFieldCaptions();
    for (int i = 0; i < m_quote.size(); ++i)
        group->addField(m_quote.at(i), captions.value(i));
    return group;
}

QString TradeTab::name(const QString &pattern) const
{
    return pattern.arg(m_account.prefix());
}

QWidget *TradeTab::buildQuoteGrid(const QString &suffix)
{
    auto *grid = new QWidget(this);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(1);
    layout->setVerticalSpacing(1);
    const QStringList captions = quoteFieldCaptions();
    for (int n = 1; n <= 20; ++n) {
        const int column = (n - 1) / 5;
        const int row = (n - 1) % 5;
        auto *label = new QLabel(captions.value(n - 1), grid);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(FieldHeight);
        label->setStyleSheet(QStringLiteral("background:#e8eef7;border:1px solid #c5d0e0;"));
        QLineEdit *field =
            readOnlyField(name(QStringLiteral("edt_%1_")) + QString::number(n) + suffix,
                          captions.value(n - 1), grid);
        layout->addWidget(label, row, column * 2);
        layout->addWidget(field, row, column * 2 + 1);
        m_quoteCaptions.append(label);
        m_quote.append(field);
    }
    return grid;
}

void TradeTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitFieldsToFont();
}

void TradeTab::fitFieldsToFont()
{
    // the widest figures a field meets in practice: an index near 15000 with three decimals,
    // a volume of nine digits, a turnover of eight digits and two decimals (ten thousand
    // yuan), a book level of a thousand-yuan share with 99999 lots, twelve-digit cash
    static const QStringList price{QStringLiteral("15000.000"), QStringLiteral("-1500.00")};
    static const QStringList volumeAndTurnover{
        QStringLiteral("999999999"), QStringLiteral("99999999.99"), QStringLiteral("15000.000")};
    static const QStringList bookLevel{QStringLiteral("1188.800/99999")};
    static const QStringList formFields{QStringLiteral("精进电动-UW"), QStringLiteral("999999999"),
                                        QStringLiteral("15000.000")};
    static const QStringList cash{QStringLiteral("999999999999.99")};

    QFont captionFont = font();
    captionFont.setPixelSize(QuoteCaptionPixels);
    QFont fieldFont = font();
    fieldFont.setPixelSize(QuoteFieldPixels);
    for (int i = 0; i < m_quote.size(); ++i) {
        const int column = i / 5;
        m_quote.at(i)->setFont(fieldFont);
        m_quoteCaptions.at(i)->setFont(captionFont);
        const QStringList &widest =
            column == 0 ? price : (column == 1 ? volumeAndTurnover : bookLevel);
        m_quote.at(i)->setFixedWidth(fieldWidthFor(m_quote.at(i)->font(), widest));
        QLabel *label = m_quoteCaptions.at(i);
        label->setFixedWidth(fieldWidthFor(captionFont, {label->text()}) - FieldTextOverhead + 3);
    }
    const int formWidth = fieldWidthFor(m_name->font(), formFields);
    for (QLineEdit *field : {static_cast<QLineEdit *>(m_code), m_name, m_price, m_quantity})
        field->setFixedWidth(formWidth);
    m_orderType->setFixedWidth(formWidth);
    m_limitPrice->setFixedWidth(formWidth);
    m_button->setFixedWidth(formWidth);

    QFont figureFont = font();
    figureFont.setBold(true);
    figureFont.setPixelSize(FigurePixels);
    for (FigureLabel *figure : std::as_const(m_figures)) {
        figure->setFont(figureFont);
        figure->setMinimumWidth(fieldWidthFor(figureFont, cash) - FieldTextOverhead + 4);
    }
}

QWidget *TradeTab::buildStockListLink()
{
    // a button that looks like a link: reached with Tab and pressed with Enter or Space
    static const char *const linkNames[] = {"RzURLLabel2", "RzURLLabel3", "RzURLLabel4"};
    const QString url = m_context.quoteSettings.stockListUrl;
    auto *link = new QPushButton(QStringLiteral("【所有股票】"), this);
    link->setObjectName(QString::fromLatin1(linkNames[m_account.digit() - 1]));
    link->setAccessibleName(QStringLiteral("【所有股票】"));
    link->setToolTip(url);
    link->setFlat(true);
    link->setAutoDefault(false);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(
        QStringLiteral("QPushButton{color:#0645ad;text-decoration:underline;border:none;"
                       "padding:0px;}QPushButton:focus{border:1px dotted #0645ad;}"));
    connect(link, &QPushButton::clicked, this, [this, url] {
        QPointer<TradeTab> tab(this);
        openInBrowser(url, [tab, url] {
            if (tab)
                tab->m_context.prompter->inform(failureText(
                    QStringLiteral("对不起,无法启动浏览器,请在浏览器中打开以下网址!"), url));
        });
    });
    return link;
}

QWidget *TradeTab::buildChartButton()
{
    QPushButton *chart = button(
        name(m_side == TradeSide::Buy ? QStringLiteral("btn_%1ZS") : QStringLiteral("btn_%1ZS2")),
        QStringLiteral("走 势"), this);
    chart->setFixedHeight(18);
    chart->setToolTip(hotkeys::tooltip(hotkeys::Chart));
    connect(chart, &QPushButton::clicked, this, &TradeTab::openChart);
    return chart;
}

void TradeTab::openChart()
{
    // the security the panel shows; none while it is empty
    if (m_context.charts)
        m_context.charts->openChart(m_name->text().isEmpty() ? QString() : m_code->text());
}

void TradeTab::reset()
{
    m_code->setTextAndCommit(QString());
    m_quantity->clear();
}

void TradeTab::showCode(const QString &code)
{
    m_code->setFocus();
    m_code->setTextAndCommit(code);
}

void TradeTab::clearPanel()
{
    m_shownCode.clear();
    m_quoteAge.invalidate();
    followShownCode();
    m_name->clear();
    m_price->clear();
    m_quantity->clear();
    for (QLineEdit *field : std::as_const(m_quote))
        field->clear();
    for (FigureLabel *figure : std::as_const(m_figures))
        figure->setFigure(QString());
    m_costs->clear();
    showNotice(PanelView{});
    m_lookedUpBuyable.clear();
    m_limitPrice->setValue(0);
    showTrend(0);
}

void TradeTab::showNotice(const PanelView &view)
{
    m_notice->setText(view.notice);
    m_notice->setAccessibleDescription(view.notice);
    m_notice->setVisible(!view.notice.isEmpty());
    m_costs->setVisible(view.notice.isEmpty());
    // an empty price field says why it is empty
    m_price->setPlaceholderText(view.suspended ? SuspendedNotice : QString());
}

void TradeTab::lookup()
{
    PanelOutcome outcome =
        lookupPanel(m_account, m_side, m_code->text(), m_context.currentQuote, *m_context.ledger,
                    m_context.quoteSettings, *m_context.clock);
    QString frozenError;
    if (!applyFrozenFigures(outcome, m_side, m_account, m_context.currentQuote, *m_context.ledger,
                            &frozenError)) {
        outcome.kind = PanelOutcome::Kind::Failed;
        outcome.message = failureText(msg::ReadTableFailed, frozenError);
    }
    applyTradeRules(outcome, m_side, m_context.currentQuote, m_context.rules.of(m_account));
    switch (outcome.kind) {
    case PanelOutcome::Kind::Cleared: clearPanel(); return;
    case PanelOutcome::Kind::Failed:
        m_context.prompter->inform(outcome.message);
        // emptying the field runs its lookup again, which clears the panel
        m_code->setTextAndCommit(QString());
        clearPanel();
        m_code->setFocus();
        return;
    case PanelOutcome::Kind::Filled: break;
    }
    m_shownCode = m_context.currentQuote.code;
    m_quoteAge.start();
    listOrderKinds();
    showView(outcome.view);
    suggestLimitPrice();
    followShownCode();
}

void TradeTab::suggestLimitPrice()
{
    // only a new lookup proposes a price: a fresh quote from the feed never moves the one typed
    const Board board = boardOf(m_context.currentQuote.code);
    m_limitPrice->setDecimals(priceDecimals(board));
    m_limitPrice->setSingleStep(priceTick(board));
    {
        const QSignalBlocker quiet(m_limitPrice);
        m_limitPrice->setValue(suggestedLimitPrice(m_side, m_context.currentQuote));
    }
    showBuyable();
    showEstimatedCosts();
}

void TradeTab::showView(const PanelView &view)
{
    m_name->setText(view.name);
    m_price->setText(view.priceText);
    if (m_side == TradeSide::Buy) {
        m_figures.at(0)->setFigure(view.cashText);
        m_lookedUpBuyable = view.buyableText;
        showBuyable();
    } else {
        m_figures.at(0)->setFigure(view.sellableText);
    }
    for (int i = 0; i < m_quote.size(); ++i)
        m_quote.at(i)->setText(view.quoteFields.value(i));
    showTrend(view.trend);
    showNotice(view);
    showEstimatedCosts();
}

void TradeTab::showQuote(const QString &prefixedCode, const StockQuote &quote)
{
    // the shared record of the looked-up security must still be this panel's
    if (m_shownCode.isEmpty() || prefixedCode != m_shownCode ||
        m_context.currentQuote.code != m_shownCode)
        return;
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Filled;
    outcome.view = panelViewFor(m_side, quote, m_context.currentQuote);
    applyTradeRules(outcome, m_side, m_context.currentQuote, m_context.rules.of(m_account));
    m_quoteAge.start();
    showView(outcome.view);
}

void TradeTab::refreshAccountFigures()
{
    // the record of the looked-up security is shared: only the panel on show reads into it
    if (!isVisible() || m_shownCode.isEmpty() || m_context.currentQuote.code != m_shownCode)
        return;
    CurrentQuote &current = m_context.currentQuote;
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Filled;
    QString error;
    bool read =
        readAccountFigures(m_account, m_side, current, *m_context.ledger, *m_context.clock, &error);
    if (read) {
        outcome.view = panelViewFor(m_side, current.quote, current);
        read = applyFrozenFigures(outcome, m_side, m_account, current, *m_context.ledger, &error);
    }
    if (!read) {
        // the figures shown stay; the next lookup reports what is wrong with the ledger
        qWarning("cannot read the account figures again: %s", qPrintable(error));
        return;
    }
    applyTradeRules(outcome, m_side, current, m_context.rules.of(m_account));
    showView(outcome.view);
}

void TradeTab::followShownCode()
{
    if (!m_context.feed)
        return;
    if (m_shownCode.isEmpty() || !isVisible()) {
        m_context.feed->unsubscribe(this);
        return;
    }
    m_context.feed->subscribe(
        this, {m_shownCode},
        [this](const QString &code, const StockQuote &quote) { showQuote(code, quote); });
}

void TradeTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followShownCode();
}

void TradeTab::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followShownCode();
}

void TradeTab::showEstimatedCosts()
{
    // the record is shared by every panel: only this tab's looked-up security counts
    if (m_price->text().isEmpty()) {
        m_costs->clear();
        return;
    }
    CurrentQuote atPrice = m_context.currentQuote;
    if (limitOrderChosen())
        atPrice.price = m_limitPrice->value();
    m_costs->setText(
        estimatedCostsText(m_context.rules.of(m_account), m_side, atPrice, m_quantity->text()));
}

bool TradeTab::limitOrderChosen() const
{
    return chosenKind() == OrderKind::Limit;
}

OrderKind TradeTab::chosenKind() const
{
    return static_cast<OrderKind>(m_orderType->currentData().toInt());
}

void TradeTab::listOrderKinds()
{
    QVector<OrderKind> kinds{OrderKind::AtLatest, OrderKind::Limit};
    const QVector<OrderKind> market = marketKindsOf(m_context.currentQuote.code);
    if (m_context.rules.of(m_account).enabled && !market.isEmpty()) {
        kinds = market;
        kinds.insert(1, OrderKind::Limit);
    }
    QVector<OrderKind> listed;
    for (int i = 0; i < m_orderType->count(); ++i)
        listed << static_cast<OrderKind>(m_orderType->itemData(i).toInt());
    if (listed == kinds)
        return;
    const OrderKind chosen = chosenKind();
    const QSignalBlocker blocker(m_orderType);
    m_orderType->clear();
    for (OrderKind kind : std::as_const(kinds))
        m_orderType->addItem(orderKindName(kind), int(kind));
    const int index = m_orderType->findData(int(chosen));
    m_orderType->setCurrentIndex(index >= 0 ? index : (chosen == OrderKind::Limit ? 1 : 0));
    // the list opens wide enough for the exchanges' long names; the box keeps its width
    m_orderType->view()->setMinimumWidth(m_orderType->view()->sizeHintForColumn(0) +
                                         m_orderType->view()->frameWidth() * 2 + 8);
    orderTypeChanged();
}

QString TradeTab::limitPriceText() const
{
    return QString::number(m_limitPrice->value(), 'f', m_limitPrice->decimals());
}

void TradeTab::orderTypeChanged()
{
    // the box is narrower than the exchanges' long names: the whole name under the mouse
    m_orderType->setToolTip(m_orderType->currentText());
    m_limitPrice->setEnabled(limitOrderChosen());
    showBuyable();
    showEstimatedCosts();
}

void TradeTab::showBuyable()
{
    if (m_side != TradeSide::Buy || m_price->text().isEmpty())
        return;
    // a limit buy pays at most its price: what the cash buys is reckoned there
    m_figures.at(1)->setFigure(limitOrderChosen()
                                   ? buyableAtPrice(m_context.rules.of(m_account),
                                                    m_context.currentQuote, m_limitPrice->value())
                                   : m_lookedUpBuyable);
}

void TradeTab::showTrend(int trend)
{
    // rises red, falls green: price, change and change %
    const QString colour = trend > 0
                               ? QStringLiteral("#d00000")
                               : (trend < 0 ? QStringLiteral("#008000") : QStringLiteral("black"));
    for (QLineEdit *field : {m_price, m_quote.value(2), m_quote.value(5)}) {
        if (!field)
            continue;
        field->setStyleSheet(field->property("baseStyle").toString() +
                             QStringLiteral("QLineEdit{color:%1;}").arg(colour));
        field->setProperty("trend", trend);
    }
}

void TradeTab::placeOrder()
{
    // no order books a price older than a few seconds: with the feed off or failing, the
    // quote is fetched again first, and the question shows the price that is booked
    if (!m_shownCode.isEmpty() &&
        (!m_quoteAge.isValid() || m_quoteAge.elapsed() > m_maxQuoteAgeMs)) {
        // the fresh quote must not replace the limit price the user typed with a suggestion
        const double typedLimit = m_limitPrice->value();
        lookup();
        if (m_shownCode.isEmpty())
            return; // the lookup failed and said so
        m_limitPrice->setValue(typedLimit);
    }
    const OrderInput input{m_account, m_code->text(), m_price->text(), m_quantity->text()};
    const TradeRuleSettings &rules = m_context.rules.of(m_account);
    // the feed keeps moving the panel while the question is open: the order books the
    // figures the question was asked with
    const CurrentQuote asked = m_context.currentQuote;
    const OrderKind kind = rules.enabled
                               ? chosenKind()
                               : (limitOrderChosen() ? OrderKind::Limit : OrderKind::AtLatest);
    OrderOutcome outcome = OrderOutcome::Refused;
    if (kind == OrderKind::Limit)
        outcome = placeLimitOrder(input, m_side, limitPriceText(), asked, m_context.rules,
                                  *m_context.clock, *m_context.ledger, *m_context.prompter);
    else if (isExchangeMarketKind(kind))
        outcome = placeMarketOrder(input, m_side, kind, asked, rules, *m_context.clock,
                                   *m_context.ledger, *m_context.prompter);
    else
        outcome = m_side == TradeSide::Buy ? placeBuyOrder(input, asked, rules, *m_context.clock,
                                                           *m_context.ledger, *m_context.prompter)
                                           : placeSellOrder(input, asked, rules, *m_context.clock,
                                                            *m_context.ledger, *m_context.prompter);
    if (outcome != OrderOutcome::Done)
        return;
    if (kind != OrderKind::AtLatest && m_context.orders) {
        // a new waiting order, or earlier ones the book filled: the program's list reads again,
        // and the next quote's trades are measured from the one the order met
        m_context.orders->noteQuote(asked.code, asked.quote);
        m_context.orders->reload();
        m_context.orders->announceChange();
    }
    m_code->setTextAndCommit(QString());
    m_code->setFocus();
    emit orderPlaced();
}

} // namespace yanlan
