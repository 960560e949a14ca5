#pragma once

#include "QuoteSettings.h"
#include "StockQuote.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

namespace yanlan {

namespace detail {
class CurlSession;
}

struct FetchResult
{
    bool ok = false;
    QString body;  // the reply decoded from GBK, when ok
    QString error; // curl's message or "HTTP <status> <reason>", when not ok
    QString cause; // the usual cause in the user's words, when not ok
    // The cause, a carriage return and the error, as a failure message shows them.
    QString detail() const;
    int httpStatus = 0; // the status the service answered with; 0 when it did not answer
    // The quote the body was read as, when it has been read and checked (readQuote) already.
    StockQuote quote;
    bool checked = false;
};

// Plain HTTP GETs of http://HOST/list=<prefixed code> on one reused connection handle.
// Use one client per lookup, from one thread.
class QuoteClient
{
public:
    explicit QuoteClient(const QuoteSettings &settings);
    ~QuoteClient();
    QuoteClient(const QuoteClient &) = delete;
    QuoteClient &operator=(const QuoteClient &) = delete;

    // prefixedCode such as "sz000001"; it is percent-encoded into the path.
    FetchResult fetch(const QString &prefixedCode);
    // Requests this client has made, failed ones included.
    int requestCount() const { return m_requestCount; }

private:
    QuoteSettings m_settings;
    std::unique_ptr<detail::CurlSession> m_session;
    int m_requestCount = 0;
};

// A reply that names no security: the service answers `var hq_str_sz123456="";`.
bool isNotFoundBody(const QString &body);

// The fields a full quote has at least: the name up to the fifth ask price.
inline constexpr int FullQuoteFields = 30;

// Why a reply cannot be taken as a quote: the cause in the user's words and the client's
// own message; both empty for a usable quote.
struct QuoteProblem
{
    QString cause;
    QString error;
    bool isNone() const { return error.isEmpty(); }
};

// Checks a reply that names a security: it has a double quote and at least minimumFields
// fields, and every price, volume and book figure among the first FullQuoteFields reads
// as a number that can be true: not negative, finite, a price (yuan, or points of an
// index) at most 1,000,000 and a volume or turnover at most 10^15. A figure beyond that
// is a broken service, never something to show, value or store.
QuoteProblem checkQuoteBody(const QString &body, int minimumFields = FullQuoteFields);
// The same check of a body already parsed into `quote` (parseQuote(body)), without a second
// parse.
QuoteProblem checkParsedQuote(const QString &body, const StockQuote &quote,
                              int minimumFields = FullQuoteFields);

// checkQuoteBody's message alone; empty for a full, sane quote.
QString quoteBodyProblem(const QString &body);

struct LookupResult
{
    enum class Status { Found, NotFound, ReadFailed };
    Status status = Status::ReadFailed;
    QString prefixedCode; // the request whose reply is in body ("sz..." or "sh...")
    QString body;
    QString error; // why the read failed (not shown to the user alone)
    QString cause; // the usual cause in the user's words
    int requests = 0;
    // The cause, a carriage return and the error, as a failure message shows them.
    QString detail() const;
};

// Looks a six-digit code up in Shenzhen first, then in Shanghai; a code given with its market
// ("sh000001") only there. A failed request ends
// the lookup. A reply that is found but is not a full quote counts as a failed read.
LookupResult lookupQuote(const QuoteSettings &settings, const QString &code);

// The replies for many codes, one request per code, at most settings.maxConcurrent
// requests at a time, in the order of the codes.
QVector<FetchResult> fetchQuotesConcurrently(const QuoteSettings &settings,
                                             const QStringList &prefixedCodes);

// The replies for many codes in as few requests as the service takes: up to
// settings.codesPerRequest codes a request (/list=sz000001,sh600000,...), those requests
// at most settings.maxConcurrent at a time. Each code gets, in the order of the codes,
// the reply a request for it alone gives: its own line of the reply, read and checked by
// readQuote (a failure with its cause when it is garbled, absurd or about another security);
// a failure when the service leaves it out; the failure of its request when that fails. A request
// the service answers with an error status is asked again code by code, so that one code
// it refuses does not take the others with it.
QVector<FetchResult> fetchQuotes(const QuoteSettings &settings, const QStringList &prefixedCodes);

// The reply of one request for `codes` (in that order) cut into what each code gets, as
// fetchQuotes hands them on.
QVector<FetchResult> readBatchReply(const FetchResult &reply, const QStringList &codes,
                                    const QuoteSettings &settings);

// The replies of some of the codes, in their order, as fetchQuotes gives them.
using FetchedBatch = std::function<void(const QStringList &codes, const QVector<FetchResult> &)>;
// fetchQuotes, handing each request's replies to `fetched` as soon as that request ends
// (a refused request's codes once they have been asked again one by one), on the calling
// thread, while the other requests are still in flight.
QVector<FetchResult> fetchQuotes(const QuoteSettings &settings, const QStringList &prefixedCodes,
                                 const FetchedBatch &fetched);

} // namespace yanlan
