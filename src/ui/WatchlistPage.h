#pragma once

#include "trading/QuotePanel.h"

#include <QSet>
#include <QWidget>

class QVBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace yanlan {

struct AppContext;
class WatchlistModel;

// The 自选股 page: the ledger's watchlist with live quotes, shared by the three accounts.
// A code entered in "添加自选：" goes to the end of the list; Delete or the context menu
// takes a row off; the context menu also buys or sells the row's security in an account;
// Enter or a double-click opens the row's chart.
class WatchlistPage : public QWidget
{
    Q_OBJECT
public:
    explicit WatchlistPage(AppContext &context, QWidget *parent = nullptr);

    WatchlistModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // Opening the page: the list read again, the keyboard in the add field.
    void prepareForShow();
    void focusAddField();
    // The titles of the accounts, as the context menu's buy and sell entries name them.
    void setAccountTitles(const QStringList &titles) { m_accountTitles = titles; }
    // The context menu of a grid row, as a right click opens it.
    QMenu *contextMenuFor(int row);

public slots:
    void addEntered();
    void removeCurrent();
    void exportGrid();
    void sortBy(int column);
    // The chart window of the current row's security (Enter, F5).
    void openCurrentChart();

signals:
    // The user asked to trade the security (six digits) in account `digit`.
    void tradeRequested(int digit, yanlan::TradeSide side, const QString &code);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildGrid(QVBoxLayout *layout);
    bool readQuoteToAdd(const QString &prefix, const QString &six, QString *code, QString *body);
    void reload();
    // tells once of the codes on the list no exchange has, left out of every request
    void reportUnusableCodes(const QStringList &codes);
    void subscribe();
    void selectRow(int row);
    void openChart(int row);
    void showStatus();

    AppContext &m_context;
    QLineEdit *m_add = nullptr;
    QPushButton *m_exportButton = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_view = nullptr;
    WatchlistModel *m_model = nullptr;
    bool m_listRead = false;
    QSet<QString> m_reportedCodes;
    QStringList m_accountTitles;
};

} // namespace yanlan
