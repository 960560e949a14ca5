#pragma once

#include "CorporateEvents.h"
#include "PriceHistory.h"
#include "QuoteClient.h"
#include "QuoteSettings.h"

#include <atomic>
#include <functional>
#include <memory>

namespace yanlan {

// What a history request came to. NotOffered: the service answered 404, so it keeps no
// such history (or does not know the code); Failed: no answer, an error status, or a
// reply that is not a believable history.
enum class HistoryStatus { Read, NotOffered, Failed };

struct DailyHistoryResult
{
    HistoryStatus status = HistoryStatus::Failed;
    DailyHistory history;
    QString error; // curl's message, the status or what is wrong with the reply
    QString cause; // in the user's words
};

struct MinuteHistoryResult
{
    HistoryStatus status = HistoryStatus::Failed;
    MinuteHistory history;
    QString error;
    QString cause;
};

struct EventsResult
{
    HistoryStatus status = HistoryStatus::Failed;
    QList<CorporateEvent> events;
    QString error;
    QString cause;
};

// GETs of /kline, /minute and the quote from the quote service on one reused connection. Made for a
// worker thread: it never touches the screen, and a request gives up within a few
// milliseconds once *cancel turns true.
class HistoryClient
{
public:
    explicit HistoryClient(const QuoteSettings &settings, const std::atomic_bool *cancel = nullptr);
    ~HistoryClient();
    HistoryClient(const HistoryClient &) = delete;
    HistoryClient &operator=(const HistoryClient &) = delete;

    // The latest `days` finished trading days (1..MaxDays), oldest first.
    DailyHistoryResult fetchDaily(const QString &prefixedCode, int days = MaxDays);
    // Today's minutes so far.
    MinuteHistoryResult fetchMinutes(const QString &prefixedCode);
    // The dividends and bonus issues whose ex-date lies within the latest `days` trading days
    // (1..MaxDays) or is announced; NotOffered from a service without /events.
    EventsResult fetchEvents(const QString &prefixedCode, int days = MaxDays);
    // The security's quote (/list=<code>), which today's bar and minute are built from.
    FetchResult fetchQuote(const QString &prefixedCode);

    static constexpr int MaxDays = 1000;

private:
    // The raw reply of one GET; fills status, error and cause of the result on failure.
    template <typename Result>
    bool get(const QByteArray &pathAndQuery, QByteArray *body, Result *result);
    // what a transfer asks between its waits: whether it may go on
    std::function<bool()> notCancelled() const;

    QuoteSettings m_settings;
    const std::atomic_bool *m_cancel;
    std::unique_ptr<detail::CurlSession> m_session;
};

} // namespace yanlan
