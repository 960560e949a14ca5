#include "HistoryClient.h"

#include "CurlTransfer.h"
#include "TransferFailure.h"

#include <QUrl>

#include <algorithm>

namespace yanlan {

HistoryClient::HistoryClient(const QuoteSettings &settings, const std::atomic_bool *cancel)
    : m_settings(settings), m_cancel(cancel)
{
    detail::initCurlOnce();
    m_session = std::make_unique<detail::CurlSession>();
}

HistoryClient::~HistoryClient() = default;

std::function<bool()> HistoryClient::notCancelled() const
{
    const std::atomic_bool *cancel = m_cancel;
    return [cancel] { return !cancel || !cancel->load(); };
}

template <typename Result>
bool HistoryClient::get(const QByteArray &pathAndQuery, QByteArray *body, Result *result)
{
    FetchResult reply;
    if (m_session->usable()) {
        m_session->transfer().prepareRaw(m_session->handle(), m_settings, pathAndQuery);
        reply = m_session->run(notCancelled());
    } else {
        reply = detail::CurlSession::unavailable(m_settings);
    }
    if (!reply.ok) {
        result->status =
            reply.httpStatus == 404 ? HistoryStatus::NotOffered : HistoryStatus::Failed;
        result->error = reply.error;
        result->cause = reply.cause;
        return false;
    }
    *body = m_session->transfer().body();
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

EventsResult HistoryClient::fetchEvents(const QString &prefixedCode, int days)
{
    days = std::clamp(days, 1, MaxDays);
    EventsResult result;
    QByteArray body;
    if (!get("/events?code=" + QUrl::toPercentEncoding(prefixedCode) +
                 "&days=" + QByteArray::number(days),
             &body, &result))
        return result;
    if (!parseCorporateEvents(body, prefixedCode, &result.events, &result.error)) {
        result.cause = malformedReplyCause();
        return result;
    }
    result.status = HistoryStatus::Read;
    return result;
}

FetchResult HistoryClient::fetchQuote(const QString &prefixedCode)
{
    if (!m_session->usable())
        return detail::CurlSession::unavailable(m_settings);
    m_session->transfer().prepare(m_session->handle(), m_settings, prefixedCode);
    return m_session->run(notCancelled());
}

} // namespace yanlan
