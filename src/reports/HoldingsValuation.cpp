#include "HoldingsValuation.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "common/TradeSide.h"
#include "market/QuoteClient.h"
#include "market/QuoteReading.h"
#include "market/StockQuote.h"
#include "market/TransferFailure.h"
#include "trading/OrderStore.h"
#include "trading/SellableShares.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace yanlan {

namespace {

QString readFailure(const QString &detail)
{
    return failureText(msg::ReadTableFailed, detail);
}

// One security of the account's list of bought securities.
struct ListedStock
{
    QString gp;           // trimmed code as first listed
    QString name;         // the only name it was bought under, until a second one shows
    bool renamed = false; // bought under more than one name
};

// Rows of the distinct (GP, GPNAME) list merged into one entry per code, in the order
// codes first appear.
QVector<ListedStock> groupByCode(const LedgerRows &list)
{
    QVector<ListedStock> stocks;
    QHash<QString, int> byCode;
    for (int i = 0; i < list.rowCount(); ++i) {
        const QString gp = trimText(list.text(i, 0));
        const QString name = trimText(list.text(i, 1));
        // the ledger compares codes without regard to case, so grouping does too
        const QString key = gp.toLower();
        const auto found = byCode.constFind(key);
        if (found == byCode.cend()) {
            byCode.insert(key, static_cast<int>(stocks.size()));
            stocks.append({gp, name, false});
        } else if (stocks[*found].name != name) {
            stocks[*found].renamed = true;
        }
    }
    return stocks;
}

// What the ledger says about one security of the list.
struct Position
{
    QString name;
    qint64 bought = 0;       // B
    double boughtAmount = 0; // A
    qint64 boughtToday = 0;  // T
    qint64 frozen = 0;       // held back by the account's waiting sells
    qint64 sold = 0;         // S
    double realised = 0;     // R: what the sells made over their cost
    double cost = 0;         // C
    // with costs: what the sells brought in and what the buys cost, net of every cost
    double soldNet = 0;
    double boughtGross = 0;
    bool held() const { return bought - sold != 0; }
};

// Runs the statements of one security; false with the engine's message on failure.
bool readPosition(AccountCode code, const ListedStock &stock, const QDate &today, bool withCosts,
                  Ledger &ledger, Position &position, QString *error)
{
    const QString account = code.digitText();
    const QString buy = journalFlagText(TradeSide::Buy);
    const QString sell = journalFlagText(TradeSide::Sell);
    const QString g = sqlLiteral(stock.gp);
    LedgerRows rows;
    position.name = stock.name;
    if (stock.renamed) {
        // named after the latest buy
        if (!ledger.select(QStringLiteral("SELECT GPNAME FROM tJXC WHERE code=%1 AND flag=%2 AND "
                                          "GP=%3 ORDER BY dtDate DESC,AutoID DESC")
                               .arg(account, buy, g),
                           rows, error))
            return false;
        position.name = trimText(rows.text(0, 0));
    }
    if (!ledger.select(QStringLiteral("SELECT SUM(IIF(SL IS NULL,0,SL)),SUM(IIF(JE IS NULL,0,JE)) "
                                      "FROM tJXC WHERE code=%1 AND flag=%2 AND GP=")
                               .arg(account, buy) +
                           g,
                       rows, error))
        return false;
    position.bought = rows.integer(0, 0);
    position.boughtAmount = rows.number(0, 1);
    // bonus and transfer shares join the position at no cost
    if (!ledger.select(QStringLiteral("SELECT SUM(Quantity) FROM tDividend WHERE Code=%1 AND "
                                      "Kind IN (2,3) AND GP=")
                               .arg(account) +
                           g,
                       rows, error))
        return false;
    position.bought += rows.integer(0, 0);

    if (!readSharesBoughtToday(ledger, code, stock.gp, today, &position.boughtToday, error))
        return false;
    FrozenFigures frozen;
    if (!orderstore::readFrozen(ledger, code, stock.gp, &frozen, error))
        return false;
    position.frozen = frozen.shares;

    if (!ledger.select(QStringLiteral("SELECT SUM(IIF(SL IS NULL,0,SL)),SUM((IIF(DJ IS NULL,0,DJ)-"
                                      "IIF(CBJ IS NULL,0,CBJ))*IIF(SL IS NULL,0,SL)) FROM tJXC "
                                      "WHERE code=%1 AND flag=%2 AND GP=")
                               .arg(account, sell) +
                           g,
                       rows, error))
        return false;
    position.sold = rows.integer(0, 0);
    position.realised = rows.number(0, 1);

    if (withCosts) {
        if (!ledger.select(
                QStringLiteral("SELECT SUM(IIF(tJXC.flag=%2,tJXC.je-IFNULL(tFee.Commission+"
                               "tFee.StampDuty+tFee.TransferFee,0),0)),SUM(IIF(tJXC.flag=%3,"
                               "tJXC.je+IFNULL(tFee.Commission+tFee.StampDuty+"
                               "tFee.TransferFee,0),0)) FROM tJXC LEFT JOIN tFee ON "
                               "tFee.JXCID=tJXC.AutoID WHERE tJXC.code=%1 AND tJXC.GP=")
                        .arg(account, sell, buy) +
                    g,
                rows, error))
            return false;
        position.soldNet = rows.number(0, 0);
        position.boughtGross = rows.number(0, 1);
    }

    if (!position.held())
        return true;
    if (!ledger.select(QStringLiteral("SELECT cbj FROM tStore WHERE code=%1 AND GP=").arg(account) +
                           g,
                       rows, error))
        return false;
    position.cost = rows.number(0, 0);
    return true;
}

// The message a reply earns when it cannot value a security; none for a usable quote.
// A garbled or absurd reply, or one about another security, is a failed quote, like one that
// did not come.
std::optional<QString> quoteFailure(const QString &code, const FetchResult &reply,
                                    StockQuote &quote)
{
    QuoteReading reading = readQuote(code, reply, nullptr);
    if (reading.status == QuoteReading::Status::NotFound)
        return msg::QuoteNotFound;
    if (!reading.found())
        return failureText(msg::ReadQuoteFailed,
                           quoteFailureDetail(reading.problem.cause, reading.problem.error));
    quote = std::move(reading.quote);
    return std::nullopt;
}

// The price of an index or stock from its reply (the current price, or the previous close
// before the first trade) and its previous close; none when the reply has no usable price.
std::optional<std::pair<double, double>> priceOf(const QString &code, const FetchResult &reply)
{
    StockQuote quote;
    if (quoteFailure(code, reply, quote))
        return std::nullopt;
    double price = quote.number(StockQuote::PriceField);
    if (price == 0)
        price = quote.number(StockQuote::PrevCloseField);
    if (!(price > 0))
        return std::nullopt;
    return std::pair{price, quote.prevClose()};
}

HoldingRow valuedRow(const QString &gp, const Position &position, const StockQuote &quote,
                     bool withCosts)
{
    HoldingRow row;
    row.gp = gp;
    row.gpCode = gp.mid(2);
    row.gpName = position.name;
    row.zqsl = static_cast<int>(position.bought - position.sold);
    // what a sale may take today: not what was bought today, nor what waiting sells hold back
    row.kmsl = static_cast<int>(
        std::max<qint64>(0, sellableShares(position.bought - position.sold, position.boughtToday) -
                                position.frozen));
    row.suspended = isSuspended(quote);
    row.prevClose = quote.prevClose();
    double price = quote.number(StockQuote::PriceField);
    if (price == 0 || row.suspended) // no trade today: the previous close
        price = quote.number(StockQuote::PrevCloseField);
    row.cbj = roundTo2(position.cost);
    row.curDj = price;
    row.cgje = row.zqsl * row.curDj;
    double spent = position.boughtAmount;
    if (withCosts) {
        // what the stock is worth and brought in less all it cost: the cash's own reckoning,
        // so a rounded cost price cannot put it a few cents off
        row.fdyk = roundTo2(row.cgje + position.soldNet - position.boughtGross);
        spent = position.boughtGross;
    } else {
        row.fdyk = roundTo2((row.curDj - row.cbj) * row.zqsl + position.realised);
    }
    if (spent != 0)
        row.ykl = textToNumber(formatShort(row.fdyk * 100 / spent));
    return row;
}

// The positions of the listed stocks in list order, up to the first whose statements fail
// (its error in *error).
QVector<Position> readPositions(AccountCode account, const QVector<ListedStock> &stocks,
                                const QDate &today, bool withCosts, Ledger &ledger, QString *error)
{
    QVector<Position> positions;
    positions.reserve(stocks.size());
    for (const ListedStock &stock : stocks) {
        Position position;
        if (!readPosition(account, stock, today, withCosts, ledger, position, error))
            break;
        positions.append(position);
    }
    return positions;
}

} // namespace

HoldingsRefresh refreshHoldings(AccountCode account, Ledger &ledger, const QuoteSettings &quotes,
                                const Clock &clock, Prompter &prompter, bool withCosts,
                                const QString &benchmarkCode)
{
    return refreshHoldings(
        account, ledger, [&quotes](const QStringList &codes) { return fetchQuotes(quotes, codes); },
        clock, prompter, withCosts, benchmarkCode);
}

HoldingsRefresh refreshHoldings(AccountCode account, Ledger &ledger, const QuoteSource &quotes,
                                const Clock &clock, Prompter &prompter, bool withCosts,
                                const QString &benchmarkCode)
{
    HoldingsRefresh result;
    const QString d = account.digitText();

    LedgerRows list;
    QString error;
    if (!ledger.select(
            QStringLiteral("SELECT distinct GP,GPNAME FROM tJXC WHERE code=%1 and flag=%2")
                .arg(d, journalFlagText(TradeSide::Buy)),
            list, &error)) {
        prompter.inform(readFailure(error));
        return result;
    }
    result.listOpened = true;
    result.listRowCount = list.rowCount();
    const QVector<ListedStock> stocks = groupByCode(list);

    // All statements first, up to the first that fails: the walk ends there.
    QString statementError;
    const QVector<Position> positions =
        readPositions(account, stocks, clock.today(), withCosts, ledger, &statementError);
    const bool statementFailed = positions.size() < stocks.size();

    // Then the quotes of every held security the walk reaches, in one round trip.
    QStringList heldCodes;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (positions.at(i).held())
            heldCodes << stocks.at(i).gp;
    }
    // the benchmark rides along as the last code of the same round trip; its failure is
    // never reported
    QStringList requested = heldCodes;
    if (!benchmarkCode.isEmpty())
        requested << benchmarkCode;
    const QVector<FetchResult> replies = quotes(requested);
    if (!benchmarkCode.isEmpty())
        if (const auto benchmark = priceOf(benchmarkCode, replies.constLast())) {
            result.benchmarkPrice = benchmark->first;
            if (benchmark->second > 0)
                result.benchmarkPrevClose = benchmark->second;
        }

    // Then the walk itself, in list order, stopping where a one-by-one walk would have.
    double marketValue = 0;
    qsizetype reply = 0;
    bool stopped = false;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const Position &position = positions.at(i);
        if (!position.held())
            continue;
        StockQuote quote;
        const qsizetype at = reply++;
        if (const auto failure = quoteFailure(requested.at(at), replies.at(at), quote)) {
            prompter.inform(*failure);
            stopped = true;
            break;
        }
        result.rows.append(valuedRow(stocks.at(i).gp, position, quote, withCosts));
        marketValue += result.rows.constLast().cgje;
    }
    if (!stopped && statementFailed) {
        prompter.inform(readFailure(statementError));
        stopped = true;
    }

    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const HoldingRow &a, const HoldingRow &b) { return a.gpCode < b.gpCode; });
    if (stopped)
        return result;
    result.completed = true;
    result.marketValue = marketValue;
    result.summary = computeSummary(account, marketValue, ledger, prompter);
    return result;
}

} // namespace yanlan
