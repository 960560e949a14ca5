#pragma once

#include "AccountSummary.h"
#include "common/AccountCode.h"
#include "common/Seams.h"
#include "market/QuoteClient.h"
#include "market/QuoteSettings.h"
#include "storage/Ledger.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace yanlan {

// One held security valued at its current price.
struct HoldingRow
{
    QString gp;       // GP: prefixed code, "sz000001"
    QString gpCode;   // GPCODE: the code without its market prefix, "000001"
    QString gpName;   // GPNAME: the name of the latest buy
    int zqsl = 0;     // ZQSL: shares held
    int kmsl = 0;     // KMSL: shares that may be sold today (bought before today)
    double cbj = 0;   // CBJ: cost price, to two decimals
    double curDj = 0; // CurDJ: current price (the previous close while the price is 0)
    double cgje = 0;  // CGJE: market value, ZQSL × CurDJ
    double fdyk = 0;  // FDYK: floating profit including what the sells realised
    std::optional<double>
        ykl;              // YKL: profit in percent of the amount bought; none when nothing was paid
    double prevClose = 0; // the quote's previous close
    bool suspended = false; // not trading today: valued at the previous close, the name says 停牌
};

struct HoldingsRefresh
{
    // The list of securities the account ever bought was read; the export tests these two.
    bool listOpened = false;
    int listRowCount = 0;
    // Held securities valued before the walk ended, in ascending code order.
    QVector<HoldingRow> rows;
    // Every security was valued; only then is there a summary.
    bool completed = false;
    std::optional<AccountSummaryTexts> summary;
    double marketValue = 0; // M, the sum of the rows' market values, once completed
    // The price of the benchmark asked for with the holdings' quotes; none when it was not
    // asked for or its quote could not be read (which fails nothing).
    std::optional<double> benchmarkPrice;
    // Its close of the trading day before, from the same quote.
    std::optional<double> benchmarkPrevClose;
};

// Values every security the account holds at its current quote and works out the
// account summary. Quotes are fetched together; the first failure, in the order a
// one-by-one walk over the securities meets it, is reported through the prompter and
// ends the valuation.
// With costs (an account that trades or traded by the rules) the floating profit is
// net of them: the market value plus what the sells brought in, less what the buys
// cost, costs included; its rate is measured against that cost.
// A benchmarkCode ("sh000300") is fetched in the same round as the holdings' quotes.
HoldingsRefresh refreshHoldings(AccountCode account, Ledger &ledger, const QuoteSettings &quotes,
                                const Clock &clock, Prompter &prompter, bool withCosts = false,
                                const QString &benchmarkCode = QString());

// Where a valuation's quotes come from: the replies for the codes, in their order, as
// fetchQuotes gives them (the feed hands over the replies of its last cycle instead).
using QuoteSource = std::function<QVector<FetchResult>(const QStringList &prefixedCodes)>;
HoldingsRefresh refreshHoldings(AccountCode account, Ledger &ledger, const QuoteSource &quotes,
                                const Clock &clock, Prompter &prompter, bool withCosts = false,
                                const QString &benchmarkCode = QString());

} // namespace yanlan
