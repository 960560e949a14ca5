#pragma once

#include "common/AccountCode.h"
#include "trading/QuotePanel.h"

#include <QVector>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace yanlan {

struct AppContext;
class CommitLineEdit;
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

public slots:
    void lookup();
    void placeOrder();

signals:
    // An order went through: the page refreshes holdings and history.
    void orderPlaced();

protected:
    void changeEvent(QEvent *event) override;

private:
    static constexpr int QuoteCaptionPixels = 10;
    static constexpr int QuoteFieldPixels = 10;
    static constexpr int FigurePixels = 11;

    QWidget *buildStockListLink();
    // Widths from the fonts in use, so that the widest realistic figures show whole.
    void fitFieldsToFont();
    QWidget *buildQuoteGrid(const QString &suffix);
    QString name(const QString &pattern) const; // "%1" → prefix
    void clearPanel();
    void showTrend(int trend);
    void showEstimatedCosts();
    bool limitOrderChosen() const;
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
    QComboBox *m_orderType = nullptr;     // 市价委托, 限价委托
    QDoubleSpinBox *m_limitPrice = nullptr; // 委托价格
    QString m_lookedUpBuyable;              // 可买数量 at the latest price, as looked up
    QLabel *m_costs = nullptr; // "预计费用: 5.10 元" while the account trades by the rules
    QVector<FigureLabel *> m_figures; // cash and buyable quantity, or the sellable quantity
    QVector<QLabel *> m_quoteCaptions;
    QVector<QLineEdit *> m_quote;
};

} // namespace yanlan
