#include "QuotePanel.h"

#include "QuoteFields.h"
#include "SellableShares.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "market/QuoteClient.h"

#include <cmath>

namespace yanlan {

namespace {

PanelOutcome failed(const QString &message)
{
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Failed;
    outcome.message = message;
    return outcome;
}

} // namespace

QString buyableQuantityText(double cash, const QString &priceText)
{
    const double shownPrice = textToNumber(priceText);
    if (shownPrice == 0)
        return {};
    return formatWhole(std::trunc(cash / shownPrice)); // fraction cut off
}

PanelView panelViewFor(TradeSide side, const StockQuote &quote, CurrentQuote &current)
{
    PanelView view;
    // a suspended security trades at no price, whatever figure came with it
    const bool suspended = isSuspended(quote);
    current.quote = quote;
    current.price = suspended ? 0 : quote.price();
    current.prevClose = quote.prevClose();
    current.bestAskVolume = quote.askVolume(1);
    current.bestBidVolume = quote.bidVolume(1);
    view.name = readableName(quote.name()); // the journal keeps the name as given
    view.priceText = suspended ? QString() : formatShort(quote.price());
    if (side == TradeSide::Buy) {
        view.cashText = formatFixed2(current.cash);
        view.buyableText = buyableQuantityText(current.cash, view.priceText);
    } else {
        view.sellableText = QString::number(current.sellableQuantity);
    }

    view.quoteFields = quoteFieldTexts(quote);
    if (suspended) {
        // no change against the previous close: it did not trade, it did not fall 100 %
        view.suspended = true;
        view.notice = SuspendedNotice;
        view.quoteFields[2].clear();
        view.quoteFields[5].clear();
    } else if (quote.price() != 0 && quote.prevClose() != 0) {
        const double change = textToNumber(view.quoteFields.value(2)); // as shown, "0.00"
        view.trend = change > 0 ? 1 : (change < 0 ? -1 : 0);
    }
    return view;
}

bool readAccountFigures(AccountCode account, TradeSide side, CurrentQuote &current, Ledger &ledger,
                        const Clock &clock, QString *error)
{
    const QString accountDigit = account.digitText();
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT YE From tAccount WHERE CODE=") + accountDigit, rows,
                       error))
        return false;
    current.cash = rows.number(0, QStringLiteral("YE"));

    if (!ledger.select(QStringLiteral("SELECT cbj,SL From tStore WHERE CODE=") + accountDigit +
                           QStringLiteral(" AND GP=") + sqlLiteral(current.code),
                       rows, error))
        return false;
    current.heldCost = rows.number(0, QStringLiteral("cbj"));
    current.heldQuantity = static_cast<int>(rows.integer(0, QStringLiteral("SL")));

    if (side == TradeSide::Sell) {
        qint64 boughtToday = 0;
        if (!readSharesBoughtToday(ledger, account, current.code, clock.today(), &boughtToday,
                                   error))
            return false;
        current.sellableQuantity =
            static_cast<int>(sellableShares(current.heldQuantity, boughtToday));
    }
    return true;
}

PanelOutcome lookupPanel(AccountCode account, TradeSide side, const QString &codeText,
                         CurrentQuote &current, Ledger &ledger, const QuoteSettings &settings,
                         const Clock &clock)
{
    const QString code = trimText(codeText);
    if (code.isEmpty())
        return PanelOutcome{};

    const LookupResult lookup = lookupQuote(settings, code);
    if (lookup.status == LookupResult::Status::ReadFailed)
        return failed(failureText(msg::ReadQuoteFailed, lookup.detail()));
    if (lookup.status == LookupResult::Status::NotFound)
        return failed(msg::QuoteNotFound);

    const StockQuote quote = parseQuote(lookup.body);
    current.code = lookup.prefixedCode;
    current.name = quote.name();

    QString error;
    if (!readAccountFigures(account, side, current, ledger, clock, &error))
        return failed(failureText(msg::ReadTableFailed, error));

    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Filled;
    outcome.view = panelViewFor(side, quote, current);
    return outcome;
}

} // namespace yanlan
