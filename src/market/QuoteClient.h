#pragma once

#include "QuoteSettings.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace yanlan {

struct FetchResult
{
    bool ok = false;
    QString body;  // the reply decoded from GBK, when ok
    QString error; // curl's message or "HTTP <status> <reason>", when not ok
    QString cause; // the usual cause in the user's words, when not ok
    // The cause, a carriage return and the error, as a failure message shows them.
    QString detail() const;
    int httpStatus = 0; // the status the service answered with; 0 when it did not answer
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
    struct Handle;
    QuoteSettings m_settings;
    std::unique_ptr<Handle> m_handle;
    int m_requestCount = 0;
};

// A reply that names no security: the service answers `var hq_str_sz123456="";`.
bool isNotFoundBody(const QString &body);

// Why a reply that names a security is no quote (no double quote, fewer than 30
// fields); empty for a full quote.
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
// the reply a request for it alone gives: its own line of the reply; a not-found reply
// when the service leaves it out; the failure of its request when that fails. A request
// the service answers with an error status is asked again code by code, so that one code
// it refuses does not take the others with it.
QVector<FetchResult> fetchQuotes(const QuoteSettings &settings, const QStringList &prefixedCodes);

} // namespace yanlan
