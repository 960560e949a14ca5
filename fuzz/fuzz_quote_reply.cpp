// Raw bytes as the body of a quote reply, through the path a real reply takes: the GBK
// decoding, the not-found and full-quote checks, the parser, every field accessor, the
// twenty texts of the quote panel and the largest buyable quantity, plainly and by the
// A-share rules (lots, costs, the limits of each board). Besides crashes and
// sanitizer reports it stops on what must never be shown: a control character in a
// name, a number that is not finite, a panel without its twenty texts.
//
// Run it with scripts/fuzz.sh [SECONDS].

#include "FuzzRequire.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "market/QuoteClient.h"
#include "market/StockQuote.h"
#include "trading/QuotePanel.h"
#include "trading/RulesPanel.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>

using namespace yanlan;

namespace {

bool isWholeNumberText(const QString &text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            return false;
    }
    return true;
}

void readEveryField(const StockQuote &quote)
{
    const double named[] = {quote.open(), quote.prevClose(), quote.price(),
                            quote.high(), quote.low(),       quote.bid(),
                            quote.ask(),  quote.volume(),    quote.turnover()};
    for (const double value : named)
        require(std::isfinite(value), "a named field reads as a number that is not finite");
    for (int k = 1; k <= 5; ++k) {
        require(std::isfinite(quote.bidVolume(k)) && std::isfinite(quote.bidPrice(k)) &&
                    std::isfinite(quote.askVolume(k)) && std::isfinite(quote.askPrice(k)),
                "an order-book level reads as a number that is not finite");
    }
    for (int i = -1; i <= quote.fieldCount(); ++i) {
        require(std::isfinite(quote.number(i)), "a field reads as a number that is not finite");
        require(quote.text(i) == trimText(quote.text(i)), "a field text is not trimmed");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString body = fromGbk(bytes);

    // the lookup's own decisions on the reply
    const bool notFound = isNotFoundBody(body);
    const QString problem = quoteBodyProblem(body);
    (void)notFound;

    const StockQuote quote = parseQuote(body);
    // a reply short of a full quote is always refused; a full one only for a figure that
    // cannot be true
    const bool full = body.contains(QLatin1Char('"')) && quote.fieldCount() >= 30;
    require(full ? (problem.isEmpty() || problem.startsWith(QStringLiteral("absurd quote figure")))
                 : !problem.isEmpty(),
            "the full-quote check disagrees with the parser");
    readEveryField(quote);

    const QString name = quote.name();
    for (const QChar c : name)
        require(c.category() != QChar::Other_Control, "a control character in the name");
    require(name == trimText(name), "the name is not trimmed");

    const QStringList texts = quoteFieldTexts(quote);
    require(texts.size() == 20, "the panel does not have its twenty texts");
    require(texts.size() == quoteFieldCaptions().size(), "texts and captions differ in number");

    const QString priceText = formatShort(quote.price());
    TradeRuleSettings rules;
    rules.enabled = true;
    for (const double cash : {0.0, 0.01, 100000.0, -5000.0, 1e15, 1e300}) {
        const QString buyable = buyableQuantityText(cash, priceText);
        require(buyable.isEmpty() == (textToNumber(priceText) == 0),
                "a buyable quantity without a price, or none with one");
        require(buyable.isEmpty() || isWholeNumberText(buyable),
                "the buyable quantity is no number");

        // the same panel on an account that trades by the rules: lots of 100, the STAR
        // board's single shares, a fund without stamp duty, an index that is not traded
        if (cash != 100000.0 && cash != 1e15)
            continue; // each rules panel is a search over the quantity: a few cash values do
        for (const char *code : {"sz000001", "sh688981", "sh510300", "sh000001"}) {
            CurrentQuote current;
            current.code = QString::fromLatin1(code);
            current.name = name;
            current.price = quote.price();
            current.prevClose = quote.prevClose();
            current.cash = cash;
            PanelOutcome outcome;
            outcome.kind = PanelOutcome::Kind::Filled;
            outcome.view.priceText = priceText;
            outcome.view.buyableText = buyable;
            outcome.view.quoteFields = texts;
            applyTradeRules(outcome, TradeSide::Buy, current, rules);
            require(outcome.view.quoteFields.size() == 20, "the rules changed the number of texts");
            require(outcome.view.buyableText.isEmpty() ||
                        isWholeNumberText(outcome.view.buyableText),
                    "the buyable quantity by the rules is no number");
            estimatedCostsText(rules, TradeSide::Buy, current, QStringLiteral("100"));
        }
    }
    return 0;
}
