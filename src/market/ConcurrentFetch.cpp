#include "CurlTransfer.h"
#include "QuoteClient.h"
#include "QuoteReading.h"
#include "common/Text.h"
#include "common/Waiting.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <vector>

namespace yanlan {

namespace {

// How long one wait for the transfers lasts before the screen gets its turn.
constexpr int PollMs = 20;

// One easy handle and what it collects; reused for the next request when a transfer ends.
struct Slot
{
    CURL *curl = curl_easy_init();
    detail::CurlTransfer transfer;
    qsizetype index = -1;

    Slot() = default;
    Slot(const Slot &) = delete;
    Slot &operator=(const Slot &) = delete;
    ~Slot()
    {
        if (curl)
            curl_easy_cleanup(curl);
    }
};

FetchResult failure(const QString &error)
{
    FetchResult result;
    result.error = error;
    return result;
}

// The requests of one fetch, at most settings.maxConcurrent of them in flight on one multi
// handle; each slot takes the next request when its transfer ends.
class FetchRun
{
public:
    FetchRun(const QuoteSettings &settings, const QVector<QStringList> &requests,
             const std::function<void(qsizetype, const FetchResult &)> &ended)
        : m_settings(settings), m_requests(requests), m_ended(ended), m_results(requests.size())
    {
        const qsizetype slotCount =
            std::min<qsizetype>(std::max(1, settings.maxConcurrent), requests.size());
        for (qsizetype i = 0; i < slotCount; ++i) {
            m_slots.push_back(std::make_unique<Slot>());
            m_idle.push_back(m_slots.back().get());
        }
    }

    QVector<FetchResult> run(CURLM *multi)
    {
        m_multi = multi;
        startIdle();
        while (m_active > 0) {
            int running = 0;
            const CURLMcode performed = curl_multi_perform(m_multi, &running);
            if (performed != CURLM_OK) {
                failUnfinished(QString::fromUtf8(curl_multi_strerror(performed)));
                break;
            }
            collectEnded();
            startIdle();
            if (m_active > 0) {
                curl_multi_poll(m_multi, nullptr, 0, PollMs, nullptr);
                whileWaiting();
            }
        }
        return m_results;
    }

private:
    void startIdle()
    {
        while (!m_idle.empty() && m_next < m_requests.size()) {
            Slot *slot = m_idle.back();
            slot->index = m_next++;
            if (!slot->curl) {
                m_results[slot->index] = failure(QStringLiteral("cannot start an HTTP transfer"));
                continue;
            }
            slot->transfer.prepare(slot->curl, m_settings, m_requests.at(slot->index));
            curl_easy_setopt(slot->curl, CURLOPT_PRIVATE, static_cast<void *>(slot));
            const CURLMcode added = curl_multi_add_handle(m_multi, slot->curl);
            if (added != CURLM_OK) {
                m_results[slot->index] = failure(QString::fromUtf8(curl_multi_strerror(added)));
                continue;
            }
            m_idle.pop_back();
            ++m_active;
        }
    }

    void collectEnded()
    {
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            char *slotAddress = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slotAddress);
            Slot *slot = reinterpret_cast<Slot *>(slotAddress);
            m_results[slot->index] = slot->transfer.finish(slot->curl, message->data.result);
            curl_multi_remove_handle(m_multi, slot->curl);
            m_idle.push_back(slot);
            --m_active;
            if (m_ended)
                m_ended(slot->index, m_results.at(slot->index));
        }
    }

    // The multi handle is unusable: every unfinished request fails with its message.
    void failUnfinished(const QString &error)
    {
        for (const auto &slot : m_slots) {
            if (std::find(m_idle.begin(), m_idle.end(), slot.get()) == m_idle.end()) {
                curl_multi_remove_handle(m_multi, slot->curl);
                m_results[slot->index] = failure(error);
            }
        }
        for (; m_next < m_requests.size(); ++m_next)
            m_results[m_next] = failure(error);
        m_active = 0;
    }

    const QuoteSettings &m_settings;
    const QVector<QStringList> &m_requests;
    const std::function<void(qsizetype, const FetchResult &)> &m_ended;
    QVector<FetchResult> m_results;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Slot *> m_idle;
    CURLM *m_multi = nullptr;
    qsizetype m_next = 0;
    int m_active = 0;
};

// The replies to requests of one or more codes each, at most settings.maxConcurrent
// requests in flight, in the order of the requests.
QVector<FetchResult>
fetchRequests(const QuoteSettings &settings, const QVector<QStringList> &requests,
              const std::function<void(qsizetype, const FetchResult &)> &ended = {})
{
    if (requests.isEmpty())
        return {};
    detail::initCurlOnce();
    CURLM *multi = curl_multi_init();
    if (!multi)
        return QVector<FetchResult>(requests.size(),
                                    failure(QStringLiteral("cannot start HTTP transfers")));
    // the slots' easy handles are cleaned up before the multi handle they were added to
    QVector<FetchResult> results = FetchRun(settings, requests, ended).run(multi);
    curl_multi_cleanup(multi);
    return results;
}

// What a code that a reply for several codes left out gets: a failure, not a code the service
// does not know (that one has a line of its own, `var hq_str_sz123456="";`).
FetchResult missingFrom(const FetchResult &reply, const QString &prefixedCode)
{
    FetchResult result;
    result.httpStatus = reply.httpStatus;
    result.cause = missingFromReplyCause();
    result.error = QStringLiteral("the reply has no line for %1").arg(prefixedCode);
    return result;
}

// The reply of a request for several codes cut into the replies each code would have got
// alone: its own line, found by the code it names. A line that names no code stands for
// the code asked at its position, when the reply has one line per code asked. A line about a
// code that was not asked is nobody's; a code asked without a line of its own fails. A reply
// without a single line of the service's form is broken as a whole, for every code.
QVector<FetchResult> splitReply(const FetchResult &reply, const QStringList &codes)
{
    QVector<FetchResult> results(codes.size());
    if (!reply.ok || codes.size() == 1) {
        std::fill(results.begin(), results.end(), reply);
        return results;
    }
    QHash<QString, QString> byCode;
    QVector<QString> untagged;
    const QList<QStringView> lines = QStringView(reply.body).split(QLatin1Char('\n'));
    QVector<QStringView> kept;
    for (QStringView line : lines) {
        if (!line.trimmed().isEmpty())
            kept.append(line);
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QString code = codeOfQuoteLine(kept.at(i));
        if (!code.isEmpty() && !byCode.contains(code))
            byCode.insert(code, kept.at(i).toString() + QLatin1Char('\n'));
    }
    const bool linePerCode = kept.size() == codes.size();
    if (byCode.isEmpty() && !linePerCode) {
        // not the service's form at all: a broken reply, for every code it was asked about
        std::fill(results.begin(), results.end(), reply);
        return results;
    }
    for (qsizetype i = 0; i < codes.size(); ++i) {
        FetchResult &result = results[i];
        result.ok = true;
        const auto found = byCode.constFind(trimText(codes.at(i)).toLower());
        if (found != byCode.cend())
            result.body = *found;
        else if (linePerCode && codeOfQuoteLine(kept.at(i)).isEmpty())
            result.body = kept.at(i).toString() + QLatin1Char('\n');
        else
            result = missingFrom(reply, codes.at(i));
    }
    return results;
}

// Each code's reply read as its quote (readQuote): a usable one carries the quote it was read
// as; one that is garbled, absurd or about another security becomes a failure with that cause.
QVector<FetchResult> settled(QVector<FetchResult> replies, const QStringList &codes,
                             const QuoteSettings &settings)
{
    for (qsizetype i = 0; i < replies.size() && i < codes.size(); ++i) {
        FetchResult &reply = replies[i];
        if (!reply.ok)
            continue;
        QuoteReading reading = readQuote(codes.at(i), reply, settings.memory.get());
        if (reading.found()) {
            reply.quote = std::move(reading.quote);
            reply.checked = true;
        } else if (reading.status == QuoteReading::Status::Failed) {
            reply.ok = false;
            reply.cause = reading.problem.cause;
            reply.error = reading.problem.error;
        }
    }
    return replies;
}

} // namespace

QVector<FetchResult> readBatchReply(const FetchResult &reply, const QStringList &codes,
                                    const QuoteSettings &settings)
{
    return settled(splitReply(reply, codes), codes, settings);
}

QVector<FetchResult> fetchQuotesConcurrently(const QuoteSettings &settings,
                                             const QStringList &prefixedCodes)
{
    QVector<QStringList> requests;
    requests.reserve(prefixedCodes.size());
    for (const QString &code : prefixedCodes)
        requests.append(QStringList{code});
    return fetchRequests(settings, requests);
}

QVector<FetchResult> fetchQuotes(const QuoteSettings &settings, const QStringList &prefixedCodes)
{
    return fetchQuotes(settings, prefixedCodes, {});
}

QVector<FetchResult> fetchQuotes(const QuoteSettings &settings, const QStringList &prefixedCodes,
                                 const FetchedBatch &fetched)
{
    const qsizetype perRequest = std::max(1, settings.codesPerRequest);
    QVector<QStringList> requests;
    for (qsizetype from = 0; from < prefixedCodes.size(); from += perRequest)
        requests.append(prefixedCodes.mid(from, perRequest));

    QVector<FetchResult> results(prefixedCodes.size());
    QStringList refused; // codes of requests the service answered with an error status
    QVector<qsizetype> refusedAt;
    fetchRequests(settings, requests, [&](qsizetype r, const FetchResult &reply) {
        const QStringList &codes = requests.at(r);
        const qsizetype offset = r * perRequest;
        if (reply.httpStatus >= 400 && codes.size() > 1) {
            // one code the service refuses fails the request of all; asked alone, the
            // others may still be answered
            for (qsizetype i = 0; i < codes.size(); ++i) {
                refused << codes.at(i);
                refusedAt << offset + i;
                results[offset + i] = reply;
            }
            return;
        }
        const QVector<FetchResult> split = readBatchReply(reply, codes, settings);
        std::copy(split.cbegin(), split.cend(), results.begin() + offset);
        if (fetched)
            fetched(codes, split);
    });
    if (!refused.isEmpty()) {
        const QVector<FetchResult> alone = fetchQuotesConcurrently(settings, refused);
        for (qsizetype i = 0; i < alone.size(); ++i) {
            const FetchResult one = settled({alone.at(i)}, {refused.at(i)}, settings).value(0);
            results[refusedAt.at(i)] = one;
            if (fetched)
                fetched({refused.at(i)}, {one});
        }
    }
    return results;
}

} // namespace yanlan
