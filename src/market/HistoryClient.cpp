#include "HistoryClient.h"

#include "CurlTransfer.h"
#include "TransferFailure.h"

#include <QUrl>

#include <algorithm>

namespace yanlan {

struct HistoryClient::Handle
{
    CURL *curl = nullptr;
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

    // Runs the prepared transfer to its end or until *cancel turns true (then
    // CURLE_ABORTED_BY_CALLBACK).
    CURLcode perform(const std::atomic_bool *cancel)
    {
        if (!multi || curl_multi_add_handle(multi, curl) != CURLM_OK)
            return CURLE_FAILED_INIT;
        CURLcode result = CURLE_OK;
        for (bool done = false; !done;) {
            if (cancel && cancel->load()) {
                result = CURLE_ABORTED_BY_CALLBACK;
                break;
            }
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
            if (!done)
                curl_multi_poll(multi, nullptr, 0, 20, nullptr);
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }
};

HistoryClient::HistoryClient(const QuoteSettings &settings, const std::atomic_bool *cancel)
    : m_settings(settings), m_cancel(cancel)
{
    detail::initCurlOnce();
    m_handle = std::make_unique<Handle>();
}

HistoryClient::~HistoryClient() = default;

template <typename Result>
bool HistoryClient::get(const QByteArray &pathAndQuery, QByteArray *body, Result *result)
{
    if (!m_handle->curl) {
        result->error = QStringLiteral("cannot start an HTTP transfer");
        result->cause = transferFailureCause(CURLE_FAILED_INIT, 0, m_settings.timeoutSeconds);
        return false;
    }
    m_handle->transfer.prepareRaw(m_handle->curl, m_settings, pathAndQuery);
    const CURLcode code = m_handle->perform(m_cancel);
    const FetchResult reply = m_handle->transfer.finish(m_handle->curl, code);
    if (!reply.ok) {
        result->status =
            reply.httpStatus == 404 ? HistoryStatus::NotOffered : HistoryStatus::Failed;
        result->error = reply.error;
        result->cause = reply.cause;
        return false;
    }
    *body = m_handle->transfer.body();
    return true;
}

DailyHistoryResult HistoryClient::fetchDaily(const QString &prefixedCode, int days)
{
    days = std::clamp(days, 1, MaxDays);
    DailyHistoryResult result;
    QByteArray body;
    if (!get("/kline?code=" + QUrl::toPercentEncoding(prefixedCode) +
                 "&days=" + QByteArray::number(days),
             &body, &result))
        return result;
    if (!parseDailyHistory(body, prefixedCode, days, &result.history, &result.error)) {
        result.cause = malformedReplyCause();
        return result;
    }
    result.status = HistoryStatus::Read;
    return result;
}

MinuteHistoryResult HistoryClient::fetchMinutes(const QString &prefixedCode)
{
    MinuteHistoryResult result;
    QByteArray body;
    if (!get("/minute?code=" + QUrl::toPercentEncoding(prefixedCode), &body, &result))
        return result;
    if (!parseMinuteHistory(body, prefixedCode, &result.history, &result.error)) {
        result.cause = malformedReplyCause();
        return result;
    }
    result.status = HistoryStatus::Read;
    return result;
}

FetchResult HistoryClient::fetchQuote(const QString &prefixedCode)
{
    if (!m_handle->curl) {
        FetchResult result;
        result.error = QStringLiteral("cannot start an HTTP transfer");
        result.cause = transferFailureCause(CURLE_FAILED_INIT, 0, m_settings.timeoutSeconds);
        return result;
    }
    m_handle->transfer.prepare(m_handle->curl, m_settings, prefixedCode);
    const CURLcode code = m_handle->perform(m_cancel);
    return m_handle->transfer.finish(m_handle->curl, code);
}

} // namespace yanlan
