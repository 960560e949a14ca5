#pragma once

#include "common/AccountCode.h"
#include "trading/QuotePanel.h"

#include "trading/OrderKind.h"

#include <QElapsedTimer>
#include <QVector>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace yanlan {

struct AppContext;
class CommitLineEdit;
class FigureGroup;
class FigureLabel;

// The buy tab or the sell tab of an account page: the code, the quote panel with its figures,
// the quantity and the order button. Looks the code up when it is committed and places the
// order when the button is pressed.
class TradeTab : public QWidget
{
    Q_OBJECT
public:
    TradeTab(AccountCode account, TradeSide side, AppContext &context, QWidget *parent = nullptr);

    TradeSide side() const { return m_side; }
    CommitLineEdit *codeField() const { return m_code; }

    // Empties the code (which clears the panel through its lookup) and the quantity.
    void reset();
    // Sets the code as if typed and committed: the panel looks it up.
    void showCode(const QString &code);
    // The prefixed code the panel shows figures of; empty when it shows none.
    QString shownCode() const { return m_shownCode; }
    // How old the panel's quote may be when an order is placed before it is fetched again.
    void setMaxQuoteAge(int milliseconds) { m_maxQuoteAgeMs = milliseconds; }
    // A fresh quote from the feed: the figures follow it; the quantity and focus stay.
    void showQuote(const QString &prefixedCode, const StockQuote &quote);
    // The account changed under the panel (an order filled, lapsed or was cancelled): its
    // cash, 可买数量 and 可卖数量 are read again; the quote, the quantity and focus stay.
    void refreshAccountFigures();

public slots:
    void lookup();
    void placeOrder();
    // The chart window of the security shown.
    void openChart();

signals:
    // An order went through: the page refreshes holdings and history.
    void orderPlaced();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static constexpr int QuoteCaptionPixels = 10;
    static constexpr int QuoteFieldPixels = 10;
    static constexpr int FigurePixels = 11;

    void createFields();
    void createOrderTypeFields(); // 委托方式, 委托价格 and the estimated costs
    QGridLayout *buildForm();     // code, name, price, order type and price, quantity, button
    QVBoxLayout *buildFigures();  // 可用余额 and 可买数量, or 可卖数量
    QWidget *buildStockListLink();
    QWidget *buildChartButton();
    // the name, the price, the account's figures, the costs and the quote fields, read as one
    FigureGroup *buildFigureGroup();
    // Widths from the fonts in use, so that the widest realistic figures show whole.
    void fitFieldsToFont();
    QWidget *buildQuoteGrid(const QString &suffix);
    QString name(const QString &pattern) const; // "%1" → prefix
    void clearPanel();
    void showTrend(int trend);
    void showNotice(const PanelView &view);
    void showEstimatedCosts();
    void showView(const PanelView &view);
    // 委托价格 at the price an order would meet (卖一 for a buy, 买一 for a sell), in the tick of
    // the security's board
    void suggestLimitPrice();
    void followShownCode(); // subscribes to the feed while a code shows and the tab is seen
    bool limitOrderChosen() const;
    OrderKind chosenKind() const;
    // 委托方式's entries for the code shown: 市价委托 and 限价委托, or by the A-share rules the
    // market types of the code's exchange with 限价委托 second
    void listOrderKinds();
    // 委托价格 enabled with 限价委托; 可买数量 at the price the order would pay
    void orderTypeChanged();
    void showBuyable();
    QString limitPriceText() const;

    AccountCode m_account;
    TradeSide m_side;
    AppContext &m_context;

    CommitLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_quantity = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_notice = nullptr; // "停牌", "指数不能交易": why this security cannot be traded
    QComboBox *m_orderType = nullptr; // 市价委托 or the exchange's market types, 限价委托
    QDoubleSpinBox *m_limitPrice = nullptr; // 委托价格
    QString m_lookedUpBuyable;              // 可买数量 at the latest price, as looked up
    QLabel *m_costs = nullptr; // "预计费用: 5.10 元" while the account trades by the rules
    QVector<FigureLabel *> m_figures; // cash and buyable quantity, or the sellable quantity
    QVector<QLabel *> m_quoteCaptions;
    QVector<QLineEdit *> m_quote;
    QString m_shownCode;
    QElapsedTimer m_quoteAge; // since the figures shown were fetched
    int m_maxQuoteAgeMs = 5000;
};

} // namespace yanlan
