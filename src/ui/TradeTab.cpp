#include "TradeTab.h"

#include "AppContext.h"
#include "CommitLineEdit.h"
#include "PageWidgets.h"
#include "trading/BuyOrder.h"
#include "trading/RulesPanel.h"
#include "trading/SellOrder.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace yanlan {

using namespace pagewidgets;

TradeTab::TradeTab(AccountCode account, PanelSide side, AppContext &context, QWidget *parent)
    : QWidget(parent), m_account(account), m_side(side), m_context(context)
{
    const bool buySide = side == PanelSide::Buy;
    // object names differ between the tabs only by these parts
    const QString codeName = buySide ? QStringLiteral("edt_%1Code") : QStringLiteral("edt_%1Code2");
    const QString nameName = buySide ? QStringLiteral("edt_%1Name") : QStringLiteral("edt_%1Name2");
    const QString priceName = buySide ? QStringLiteral("edt_%1DJ") : QStringLiteral("edt_%1DJ2");
    const QString quantityName = buySide ? QStringLiteral("edt_%1SL") : QStringLiteral("edt_%1OutSL");
    const QString quantityLabel = buySide ? QStringLiteral("买入数量：") : QStringLiteral("卖出数量：");
    const QString buttonName = buySide ? QStringLiteral("btn_%1GR") : QStringLiteral("btn_%1MC");
    const QString buttonText = buySide ? QStringLiteral("买入") : QStringLiteral("卖出");

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 0);
    row->setSpacing(6);

    auto *form = new QGridLayout;
    form->setVerticalSpacing(1);
    form->setHorizontalSpacing(2);
    m_code = new CommitLineEdit(this);
    m_code->setObjectName(name(codeName));
    m_code->setAccessibleName(QStringLiteral("证券代码："));
    m_code->setFixedHeight(FieldHeight);
    m_name = readOnlyField(name(nameName), QStringLiteral("证券名称："), this);
    m_price = readOnlyField(name(priceName), QStringLiteral("最新价格："), this);
    m_quantity = new QLineEdit(this);
    m_quantity->setObjectName(name(quantityName));
    m_quantity->setAccessibleName(quantityLabel);
    m_quantity->setFixedHeight(FieldHeight);
    m_button = button(name(buttonName), buttonText, this);
    m_costs = new QLabel(this);
    m_costs->setObjectName(name(buySide ? QStringLiteral("lbl_%1FY") : QStringLiteral("lbl_%1FY2")));
    m_costs->setStyleSheet(QStringLiteral("color:#7a0c0c;"));
    m_costs->setFixedHeight(16);

    // the buy tab has the stock-list link right of its code field
    const int span = buySide ? 2 : 1;
    form->addWidget(caption(QStringLiteral("证券代码："), this), 0, 0);
    form->addWidget(m_code, 0, 1);
    if (buySide) {
        form->addWidget(buildStockListLink(), 0, 2);
        m_code->setFixedWidth(64);
    } else {
        m_code->setFixedWidth(112);
    }
    form->addWidget(caption(QStringLiteral("证券名称："), this), 1, 0);
    form->addWidget(m_name, 1, 1, 1, span);
    form->addWidget(caption(QStringLiteral("最新价格："), this), 2, 0);
    form->addWidget(m_price, 2, 1, 1, span);
    form->addWidget(caption(quantityLabel, this), 3, 0);
    form->addWidget(m_quantity, 3, 1, 1, span);
    form->addWidget(m_costs, 4, 1, 1, span);
    form->addWidget(m_button, 5, 1, 1, span);
    row->addLayout(form);

    auto *figures = new QVBoxLayout;
    figures->setSpacing(2);
    if (buySide) {
        m_figures = {figureBox(name(QStringLiteral("lbl_%1KME")), QStringLiteral("可用余额"), this, figures),
                     figureBox(name(QStringLiteral("lbl_%1KML")), QStringLiteral("可买数量"), this, figures)};
    } else {
        m_figures = {figureBox(name(QStringLiteral("lbl_%1KMSL")), QStringLiteral("可卖数量"), this, figures)};
        figures->addStretch();
    }
    row->addLayout(figures);
    row->addWidget(buildQuoteGrid(buySide ? QString() : QStringLiteral("_1")), 1);

    QWidget::setTabOrder(m_code, m_quantity);
    QWidget::setTabOrder(m_quantity, m_button);

    connect(m_code, &CommitLineEdit::committed, this, &TradeTab::lookup);
    connect(m_button, &QPushButton::clicked, this, &TradeTab::placeOrder);
    connect(m_quantity, &QLineEdit::textChanged, this, &TradeTab::showEstimatedCosts);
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
    layout->setHorizontalSpacing(2);
    layout->setVerticalSpacing(1);
    const QStringList captions = quoteFieldCaptions();
    for (int n = 1; n <= 20; ++n) {
        const int column = (n - 1) / 5;
        const int row = (n - 1) % 5;
        auto *label = new QLabel(captions.value(n - 1), grid);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(FieldHeight);
        label->setFixedWidth(54);
        label->setStyleSheet(
            QStringLiteral("background:#e8eef7;border:1px solid #c5d0e0;font-size:10px;"));
        QLineEdit *field = readOnlyField(name(QStringLiteral("edt_%1_")) + QString::number(n) + suffix,
                                         captions.value(n - 1), grid);
        field->setMinimumWidth(column < 2 ? 44 : 64);
        field->setProperty("baseStyle", QStringLiteral("QLineEdit{background:#f4f4f4;font-size:11px;}"));
        field->setStyleSheet(field->property("baseStyle").toString());
        layout->addWidget(label, row, column * 2);
        layout->addWidget(field, row, column * 2 + 1);
        m_quote.append(field);
    }
    return grid;
}

QWidget *TradeTab::buildStockListLink()
{
    auto *link = new QLabel(this);
    static const char *const linkNames[] = {"RzURLLabel2", "RzURLLabel3", "RzURLLabel4"};
    link->setObjectName(QString::fromLatin1(linkNames[m_account.digit() - 1]));
    link->setText(QStringLiteral("<a href=\"%1\" style=\"color:#0645ad;\">【所有股票】</a>")
                      .arg(m_context.quoteSettings.stockListUrl.toHtmlEscaped()));
    link->setAccessibleName(QStringLiteral("【所有股票】"));
    link->setCursor(Qt::PointingHandCursor);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(link, &QLabel::linkActivated, this,
            [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); });
    return link;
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
    m_name->clear();
    m_price->clear();
    m_quantity->clear();
    for (QLineEdit *field : std::as_const(m_quote))
        field->clear();
    for (QLabel *figure : std::as_const(m_figures))
        figure->clear();
    m_costs->clear();
    showTrend(0);
}

void TradeTab::lookup()
{
    PanelOutcome outcome =
        lookupPanel(m_account, m_side, m_code->text(), m_context.currentQuote, *m_context.ledger,
                    m_context.quoteSettings, *m_context.clock);
    applyTradeRules(outcome, m_side, m_context.currentQuote, m_context.rules.of(m_account));
    switch (outcome.kind) {
    case PanelOutcome::Kind::Cleared:
        clearPanel();
        return;
    case PanelOutcome::Kind::Failed:
        m_context.prompter->inform(outcome.message);
        // emptying the field runs its lookup again, which clears the panel
        m_code->setTextAndCommit(QString());
        clearPanel();
        m_code->setFocus();
        return;
    case PanelOutcome::Kind::Filled:
        break;
    }
    const PanelView &view = outcome.view;
    m_name->setText(view.name);
    m_price->setText(view.priceText);
    if (m_side == PanelSide::Buy) {
        m_figures.at(0)->setText(view.cashText);
        m_figures.at(1)->setText(view.buyableText);
    } else {
        m_figures.at(0)->setText(view.sellableText);
    }
    for (int i = 0; i < m_quote.size(); ++i)
        m_quote.at(i)->setText(view.quoteFields.value(i));
    showTrend(view.trend);
    showEstimatedCosts();
}

void TradeTab::showEstimatedCosts()
{
    // the record is shared by every panel: only this tab's looked-up security counts
    if (m_price->text().isEmpty()) {
        m_costs->clear();
        return;
    }
    m_costs->setText(estimatedCostsText(m_context.rules.of(m_account), m_side,
                                        m_context.currentQuote, m_quantity->text()));
}

void TradeTab::showTrend(int trend)
{
    // rises red, falls green: price, change and change %
    const QString colour = trend > 0 ? QStringLiteral("#d00000")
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
    const OrderInput input{m_account, m_code->text(), m_price->text(), m_quantity->text()};
    const TradeRuleSettings &rules = m_context.rules.of(m_account);
    const OrderOutcome outcome =
        m_side == PanelSide::Buy
            ? placeBuyOrder(input, m_context.currentQuote, rules, *m_context.clock, *m_context.ledger,
                            *m_context.prompter)
            : placeSellOrder(input, m_context.currentQuote, rules, *m_context.clock,
                             *m_context.ledger, *m_context.prompter);
    if (outcome != OrderOutcome::Done)
        return;
    m_code->setTextAndCommit(QString());
    m_code->setFocus();
    emit orderPlaced();
}

} // namespace yanlan
