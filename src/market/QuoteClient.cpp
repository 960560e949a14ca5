#include "QuoteClient.h"

#include "CurlTransfer.h"
#include "StockQuote.h"
#include "TransferFailure.h"
#include "common/Text.h"
#include "common/Waiting.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace yanlan {

namespace {

constexpr double LargestPrice = 1e6;   // yuan a share, or points of an index
constexpr double LargestVolume = 1e15; // shares, or yuan of turnover

bool isVolumeField(int field)
{
    // the book alternates volume and price from field 10 on, volumes at the even ones
    return field == StockQuote::VolumeField || field == StockQuote::TurnoverField ||
           (field >= StockQuote::bidVolumeField(1) && field % 2 == 0);
}

// The first figure that cannot be true, or an empty text.
QString absurdFigure(const StockQuote &quote)
{
    const int last = std::min(quote.fieldCount(), FullQuoteFields);
    for (int field = StockQuote::OpenField; field < last; ++field) {
        const QString text = quote.text(field);
        if (text.isEmpty())
            continue; // a missing figure reads as 0
        bool ok = false;
        const double value = text.toDouble(&ok);
        const double largest = isVolumeField(field) ? LargestVolume : LargestPrice;
        if (!ok || !std::isfinite(value) || value < 0 || value > largest)
            return QStringLiteral("absurd quote figure: field %1 is %2")
                .arg(field)
                .arg(withoutControlCharacters(text).left(40));
    }
    return {};
}

} // namespace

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

QuoteProblem checkQuoteBody(const QString &body, int minimumFields)
{
    if (!body.contains(QLatin1Char('"')))
        return {malformedReplyCause(), QStringLiteral("malformed quote reply: no double quote")};
    const StockQuote quote = parseQuote(body);
    if (quote.fieldCount() < minimumFields)
        return {malformedReplyCause(),
                QStringLiteral("malformed quote reply: %1 fields").arg(quote.fieldCount())};
    const QString absurd = absurdFigure(quote);
    if (!absurd.isEmpty())
        return {absurdFigureCause(), absurd};
    return {};
}

QString quoteBodyProblem(const QString &body)
{
    return checkQuoteBody(body).error;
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

    const QuoteProblem problem = checkQuoteBody(reply.body);
    if (!problem.isNone()) {
        result.status = LookupResult::Status::ReadFailed;
        result.error = problem.error;
        result.cause = problem.cause;
        return result;
    }
    result.status = LookupResult::Status::Found;
    return result;
}

} // namespace yanlan
