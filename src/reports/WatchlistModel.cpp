#include "WatchlistModel.h"

#include "common/Text.h"
#include "market/StockDirectory.h"

#include "common/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace yanlan {

namespace {

// A price with the decimals of its tick: two for shares, three for a fund's 0.001 steps.
QString priceText(double price)
{
    const double cents = price * 100;
    if (std::abs(cents - std::round(cents)) < 1e-6)
        return formatFixed2(price);
    return QString::number(price, 'f', 3);
}

bool suspended(const StockQuote &quote)
{
    return quote.price() == 0;
}

int sign(double value)
{
    return value > 1e-9 ? 1 : (value < -1e-9 ? -1 : 0);
}

} // namespace

const GridColumnHead &WatchlistModel::columnHead(int column) const
{
    using K = GridColumnKind;
    static const QVector<GridColumnHead> list{
        {QStringLiteral("代码"), K::Text, K::Text},
        {QStringLiteral("名称"), K::Text, K::Text},
        {QStringLiteral("最新"), K::Plain, K::Plain},
        {QStringLiteral("涨跌"), K::Plain, K::Plain},
        {QStringLiteral("涨幅%"), K::Fixed2, K::Fixed2},
        {QStringLiteral("昨收"), K::Plain, K::Plain},
        {QStringLiteral("今开"), K::Plain, K::Plain},
        {QStringLiteral("最高"), K::Plain, K::Plain},
        {QStringLiteral("最低"), K::Plain, K::Plain},
        {QStringLiteral("买一"), K::Plain, K::Plain},
        {QStringLiteral("卖一"), K::Plain, K::Plain},
        {QStringLiteral("成交量(手)"), K::Whole, K::Whole},
        {QStringLiteral("成交额(万)"), K::Fixed2, K::Fixed2},
    };
    return list.at(column);
}

void WatchlistModel::setItems(const QVector<WatchItem> &items)
{
    beginResetModel();
    m_items = items;
    QHash<QString, StockQuote> kept;
    for (const WatchItem &item : items) {
        const auto quote = m_quotes.constFind(item.code);
        if (quote != m_quotes.cend())
            kept.insert(item.code, *quote);
    }
    m_quotes = kept;
    m_itemOfCode.clear();
    for (int i = 0; i < m_items.size(); ++i)
        m_itemOfCode.insert(m_items.at(i).code, i);
    setOrder(orderFor(m_sortColumn, m_sortOrder));
    endResetModel();
}

QStringList WatchlistModel::codes() const
{
    QStringList out;
    for (const WatchItem &item : m_items)
        out << item.code;
    return out;
}

void WatchlistModel::setQuote(const QString &prefixedCode, const StockQuote &quote)
{
    m_stale.remove(prefixedCode);
    const int row = rowOf(prefixedCode);
    if (row < 0)
        return;
    m_quotes.insert(itemAt(row).code, quote);
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int WatchlistModel::rowOf(const QString &prefixedCode) const
{
    const auto item = m_itemOfCode.constFind(prefixedCode.trimmed().toLower());
    return item == m_itemOfCode.cend() ? -1 : m_rowOfItem.value(*item, -1);
}

void WatchlistModel::setOrder(QVector<int> order)
{
    m_order = std::move(order);
    m_rowOfItem = QVector<int>(m_items.size(), -1);
    for (int row = 0; row < m_order.size(); ++row)
        m_rowOfItem[m_order.at(row)] = row;
}

QString WatchlistModel::codeAt(int row) const
{
    return row >= 0 && row < m_order.size() ? itemAt(row).code : QString();
}

const StockQuote *WatchlistModel::quoteOf(int item) const
{
    const auto found = m_quotes.constFind(m_items.at(item).code);
    return found == m_quotes.cend() ? nullptr : &*found;
}

QString WatchlistModel::rowText(int row, int column) const
{
    return textOf(m_order.at(row), column);
}

std::optional<double> WatchlistModel::rowNumber(int row, int column) const
{
    return numberOf(m_order.at(row), column);
}

QString WatchlistModel::codeText(const QString &prefixedCode)
{
    // the six digits, unless another exchange has them too (上证指数 sh000001 beside 平安银行
    // 000001): then the code as a code field takes it
    const StockDirectory &directory = StockDirectory::bundled();
    if (const StockEntry *entry = directory.find(prefixedCode))
        return directory.fieldCode(*entry);
    return prefixedCode.mid(2);
}

QString WatchlistModel::textOf(int itemIndex, int column) const
{
    const WatchItem &item = m_items.at(itemIndex);
    const StockQuote *quote = quoteOf(itemIndex);
    switch (column) {
    case Code: return codeText(item.code);
    case Name: return readableName(quote && !quote->name().isEmpty() ? quote->name() : item.name);
    default: break;
    }
    if (!quote)
        return {};
    if (column == Price && suspended(*quote))
        return QStringLiteral("停牌");
    if (column == PrevClose)
        return priceText(quote->prevClose());
    const std::optional<double> number = numberOf(itemIndex, column);
    if (!number)
        return {};
    switch (column) {
    case ChangePercent:
    case TurnoverWan: return formatFixed2(*number);
    case VolumeLots: return formatWhole(*number);
    default: return priceText(*number);
    }
}

std::optional<double> WatchlistModel::numberOf(int item, int column) const
{
    const StockQuote *quote = quoteOf(item);
    if (!quote)
        return std::nullopt;
    if (column == PrevClose)
        return quote->prevClose();
    if (column == VolumeLots)
        return std::trunc(quote->volume() / 100); // whole lots, the rest cut off
    if (column == TurnoverWan)
        return quote->turnover() / 10000;
    // a suspended security has no price, change, range or book today
    if (suspended(*quote))
        return std::nullopt;
    switch (column) {
    case Price: return quote->price();
    case Change:
        return quote->prevClose() > 0 ? std::optional<double>(quote->price() - quote->prevClose())
                                      : std::nullopt;
    case ChangePercent:
        return quote->prevClose() > 0
                   ? std::optional<double>((quote->price() - quote->prevClose()) * 100 /
                                           quote->prevClose())
                   : std::nullopt;
    case Open: return quote->open() > 0 ? std::optional<double>(quote->open()) : std::nullopt;
    case High: return quote->high() > 0 ? std::optional<double>(quote->high()) : std::nullopt;
    case Low: return quote->low() > 0 ? std::optional<double>(quote->low()) : std::nullopt;
    case Bid: return quote->bid() > 0 ? std::optional<double>(quote->bid()) : std::nullopt;
    case Ask: return quote->ask() > 0 ? std::optional<double>(quote->ask()) : std::nullopt;
    default: return std::nullopt;
    }
}

int WatchlistModel::trendAt(int row, int column) const
{
    const StockQuote *quote = quoteOf(m_order.at(row));
    if (!quote || quote->prevClose() <= 0)
        return 0;
    switch (column) {
    case Price:
    case Change:
    case ChangePercent:
    case Open:
    case High:
    case Low:
    case Bid:
    case Ask: {
        const std::optional<double> number =
            rowNumber(row, column == Change || column == ChangePercent ? int(Price) : column);
        // compared as shown, so that a figure shown equal to the close is not coloured
        return number
                   ? sign(priceText(*number).toDouble() - priceText(quote->prevClose()).toDouble())
                   : 0;
    }
    default: return 0;
    }
}

void WatchlistModel::setStale(const QHash<QString, QString> &causeByCode)
{
    if (causeByCode == m_stale)
        return;
    m_stale = causeByCode;
    if (!m_order.isEmpty())
        emit dataChanged(index(0, 0), index(dataRowCount() - 1, ColumnCount - 1),
                         {gridrole::Stale, Qt::ToolTipRole});
}

QString WatchlistModel::staleCauseAt(int row) const
{
    if (row < 0 || row >= dataRowCount())
        return {};
    return m_stale.value(itemAt(row).code);
}

QVariant WatchlistModel::data(const QModelIndex &index, int role) const
{
    if (role == gridrole::Trend) {
        if (!index.isValid() || isFooterRow(index.row()))
            return 0;
        return trendAt(index.row(), index.column());
    }
    if (role == gridrole::Stale || role == Qt::ToolTipRole) {
        const QString cause = index.isValid() ? staleCauseAt(index.row()) : QString();
        if (role == gridrole::Stale)
            return cause;
        if (!cause.isEmpty())
            return QStringLiteral("行情未更新:%1").arg(cause);
    }
    return ReportGridModel::data(index, role);
}

QString WatchlistModel::footerText(int column) const
{
    return column == Code ? QStringLiteral("记录数：%1").arg(m_order.size()) : QString();
}

QVector<int> WatchlistModel::orderFor(int column, Qt::SortOrder order) const
{
    QVector<int> indexes(m_items.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    if (column < 0 || column >= ColumnCount)
        return indexes;
    QVector<std::optional<double>> numbers(m_items.size());
    QStringList texts;
    for (int i = 0; i < m_items.size(); ++i) {
        if (column == Code || column == Name)
            texts << textOf(i, column);
        else
            numbers[i] = numberOf(i, column);
    }
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(indexes.begin(), indexes.end(), [&](int a, int b) {
        if (column == Code || column == Name) {
            const int c = QString::localeAwareCompare(texts.at(a), texts.at(b));
            return descending ? c > 0 : c < 0;
        }
        // rows without the figure go last either way
        if (!numbers.at(a) || !numbers.at(b))
            return numbers.at(a).has_value() && !numbers.at(b).has_value();
        return descending ? *numbers.at(a) > *numbers.at(b) : *numbers.at(a) < *numbers.at(b);
    });
    return indexes;
}

void WatchlistModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<int> itemOfPersistent;
    for (const QModelIndex &index : before)
        itemOfPersistent << (isFooterRow(index.row()) ? -1 : m_order.value(index.row(), -1));
    setOrder(orderFor(m_sortColumn, m_sortOrder));
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i) {
        const int item = itemOfPersistent.at(i);
        const int row = item < 0 ? dataRowCount() : m_rowOfItem.value(item, dataRowCount());
        after << index(row, before.at(i).column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

} // namespace yanlan
