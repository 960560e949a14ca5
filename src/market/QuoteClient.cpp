#include "QuoteClient.h"

#include "CurlTransfer.h"
#include "StockQuote.h"
#include "TransferFailure.h"
#include "common/Text.h"
#include "common/Waiting.h"

#include <QRegularExpression>

namespace yanlan {

namespace {
constexpr int MinimumQuoteFields = 30; // name .. the fifth ask price
}

struct QuoteClient::Handle
{
    CURL *curl = nullptr;
    // the transfer runs through a multi handle so that the wait can be broken up
    CURLM *multi = nullptr;
    detail::CurlTransfer transfer;

    Handle() : curl(curl_easy_init()), multi(curl_multi_init()) {}
    ~Handle()
    {
        if (multi)
            curl_multi_cleanup(multi);
        if (curl)
            curl_easy_cleanup(curl);
    }

    // Runs the prepared transfer to its end, letting the screen repaint meanwhile.
    CURLcode perform()
    {
        if (!multi)
            return curl_easy_perform(curl);
        if (curl_multi_add_handle(multi, curl) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_OK;
        for (bool done = false; !done;) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int queued = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (!done) {
                curl_multi_poll(multi, nullptr, 0, 20, nullptr);
                whileWaiting();
            }
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }
};

QuoteClient::QuoteClient(const QuoteSettings &settings) : m_settings(settings)
{
    detail::initCurlOnce();
    m_handle = std::make_unique<Handle>();
}

QuoteClient::~QuoteClient() = default;

FetchResult QuoteClient::fetch(const QString &prefixedCode)
{
    ++m_requestCount;
    if (!m_handle->curl) {
        FetchResult result;
        result.error = QStringLiteral("cannot start an HTTP transfer");
        result.cause = transferFailureCause(CURLE_FAILED_INIT, 0, m_settings.timeoutSeconds);
        return result;
    }
    m_handle->transfer.prepare(m_handle->curl, m_settings, prefixedCode);
    const CURLcode code = m_handle->perform();
    return m_handle->transfer.finish(m_handle->curl, code);
}

QString FetchResult::detail() const
{
    return quoteFailureDetail(cause, error);
}

QString LookupResult::detail() const
{
    return quoteFailureDetail(cause, error);
}

bool isNotFoundBody(const QString &body)
{
    return body.contains(QLatin1String("=\"\""));
}

QString quoteBodyProblem(const QString &body)
{
    if (!body.contains(QLatin1Char('"')))
        return QStringLiteral("malformed quote reply: no double quote");
    const int fieldCount = parseQuote(body).fieldCount();
    if (fieldCount < MinimumQuoteFields)
        return QStringLiteral("malformed quote reply: %1 fields").arg(fieldCount);
    return {};
}

LookupResult lookupQuote(const QuoteSettings &settings, const QString &code)
{
    const QString trimmed = trimText(code);
    QuoteClient client(settings);
    LookupResult result;

    // a code with its market ("sh000001", the index beside sz000001) is asked as it is
    static const QRegularExpression withMarket(QStringLiteral("^(sh|sz)[0-9]{6}$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList candidates;
    if (withMarket.match(trimmed).hasMatch())
        candidates << trimmed.toLower();
    else
        candidates << QStringLiteral("sz") + trimmed << QStringLiteral("sh") + trimmed;

    FetchResult reply;
    for (const QString &candidate : std::as_const(candidates)) {
        result.prefixedCode = candidate;
        reply = client.fetch(result.prefixedCode);
        result.requests = client.requestCount();
        if (!reply.ok) {
            result.status = LookupResult::Status::ReadFailed;
            result.error = reply.error;
            result.cause = reply.cause;
            return result;
        }
        if (!isNotFoundBody(reply.body))
            break;
    }
    result.body = reply.body;
    if (isNotFoundBody(reply.body)) {
        result.status = LookupResult::Status::NotFound;
        return result;
    }

    const QString problem = quoteBodyProblem(reply.body);
    if (!problem.isEmpty()) {
        result.status = LookupResult::Status::ReadFailed;
        result.error = problem;
        result.cause = malformedReplyCause();
        return result;
    }
    result.status = LookupResult::Status::Found;
    return result;
}

} // namespace yanlan
