#pragma once

#include "ReportGridModel.h"
#include "market/StockQuote.h"
#include "storage/WatchlistStore.h"

#include <QHash>

#include <optional>

namespace yanlan {

namespace gridrole {
// +1 when a cell's figure is above the previous close (or a change is positive), -1 below,
// 0 level or no figure: rises show red, falls green.
inline constexpr int Trend = Qt::UserRole + 3;
// Why the row's figures are the last good ones and not fresh (empty when they are fresh).
inline constexpr int Stale = Qt::UserRole + 4;
} // namespace gridrole

// The 自选股 grid: the watchlist's securities with their latest quotes, in the user's order
// or sorted by a column, and a footer with the count.
class WatchlistModel : public ReportGridModel
{
    Q_OBJECT
public:
    enum Column {
        Code,
        Name,
        Price,
        Change,
        ChangePercent,
        PrevClose,
        Open,
        High,
        Low,
        Bid,
        Ask,
        VolumeLots,
        TurnoverWan,
        ColumnCount
    };

    using ReportGridModel::ReportGridModel;

    // The list in the user's order; quotes of securities still on it are kept.
    void setItems(const QVector<WatchItem> &items);
    const QVector<WatchItem> &items() const { return m_items; }
    // A fresh quote of a security on the list. Sorted by a figure, the rows move to their
    // new places only at sort(): the grid does not jump at every quote.
    void setQuote(const QString &prefixedCode, const StockQuote &quote);
    QStringList codes() const;
    // The securities whose last refresh failed, each with why: their rows keep their last good
    // figures, marked as stale (gridrole::Stale and the tool tip) until a fresh quote comes.
    void setStale(const QHash<QString, QString> &causeByCode);

    // Sorts by a column (numbers as numbers, rows without the figure last); a column below
    // zero gives back the user's order. Selections follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void resort() { sort(m_sortColumn, m_sortOrder); }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // What the 代码 column shows of a security: its six digits, or its prefixed code when the
    // six digits lead to another one ("sh000001" 上证指数 beside "000001" 平安银行).
    static QString codeText(const QString &prefixedCode);

    // The grid row of a security; -1 when it is not on the list.
    int rowOf(const QString &prefixedCode) const;
    QString codeAt(int row) const;

    int dataRowCount() const override { return static_cast<int>(m_order.size()); }
    std::optional<double> rowNumber(int row, int column) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    int shownColumnCount() const override { return ColumnCount; }
    const GridColumnHead &columnHead(int column) const override;
    QString rowText(int row, int column) const override;
    QString footerText(int column) const override;

private:
    const WatchItem &itemAt(int row) const { return m_items.at(m_order.at(row)); }
    // by index into m_items, whatever the grid's order
    const StockQuote *quoteOf(int item) const;
    QString textOf(int item, int column) const;
    std::optional<double> numberOf(int item, int column) const;
    int trendAt(int row, int column) const;
    QVector<int> orderFor(int column, Qt::SortOrder order) const;
    QString staleCauseAt(int row) const;
    void setOrder(QVector<int> order);

    QVector<WatchItem> m_items;       // the user's order
    QVector<int> m_order;             // grid row → index into m_items
    QVector<int> m_rowOfItem;         // index into m_items → grid row
    QHash<QString, int> m_itemOfCode; // prefixed code → index into m_items
    QHash<QString, StockQuote> m_quotes;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QHash<QString, QString> m_stale; // code → why its figures are not fresh
};

} // namespace yanlan
