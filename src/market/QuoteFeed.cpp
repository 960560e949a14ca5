#include "QuoteFeed.h"

#include "QuoteClient.h"
#include "QuoteReading.h"
#include "TransferFailure.h"
#include "common/SecurityCode.h"
#include "common/Text.h"
#include "common/Waiting.h"

#include <QMetaObject>
#include <QSet>

#include <algorithm>

namespace yanlan {

namespace {

constexpr int DeferredDeliveryMs = 20;

QString normalisedCode(const QString &prefixedCode)
{
    return trimText(prefixedCode).toLower();
}

// A failure of a code's own line (about another security, left out, garbled), as against one
// of the whole request (no answer, an error status), which every code of the request shares.
bool isCodeOwnFailure(const QString &cause)
{
    return cause == mismatchedQuoteCause() || cause == missingFromReplyCause() ||
           cause == malformedReplyCause() || cause == absurdFigureCause();
}

// How many codes a status line names for one cause before "等".
constexpr int CodesNamed = 5;

} // namespace

QuoteFeed::QuoteFeed(const QuoteSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("QuoteFeed"));
    m_thread.start();

    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QuoteFeed::startCycle);
}

QuoteFeed::~QuoteFeed()
{
    m_timer.stop();
    for (const Subscription &subscription : std::as_const(m_subscriptions))
        disconnect(subscription.destroyed);
    // a fetch in flight ends within the quote time-out; its delivery is dropped with us
    m_thread.quit();
    m_thread.wait();
}

void QuoteFeed::subscribe(QObject *owner, const QStringList &prefixedCodes, Receiver receiver)
{
    if (!owner)
        return;
    QStringList codes;
    for (const QString &code : prefixedCodes) {
        // a code no exchange has would only make every request of the cycle fail
        const QString normal = normalisedCode(code);
        if (isQuotableCode(normal) && !codes.contains(normal))
            codes << normal;
    }
    if (codes.isEmpty()) {
        unsubscribe(owner);
        return;
    }
    auto found = m_subscriptions.find(owner);
    if (found == m_subscriptions.end()) {
        Subscription subscription;
        subscription.owner = owner;
        subscription.destroyed =
            connect(owner, &QObject::destroyed, this, [this, owner] { unsubscribe(owner); });
        found = m_subscriptions.insert(owner, subscription);
        m_order << owner;
    }
    found->codes = codes;
    found->receiver = std::move(receiver);
    ++m_generation;
}

void QuoteFeed::unsubscribe(QObject *owner)
{
    const auto found = m_subscriptions.find(owner);
    if (found == m_subscriptions.end())
        return;
    disconnect(found->destroyed);
    m_subscriptions.erase(found);
    m_order.removeAll(owner);
    ++m_generation;
}

void QuoteFeed::setIntervalSeconds(int seconds)
{
    m_intervalSeconds = std::max(0, seconds);
    if (m_intervalSeconds == 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(m_intervalSeconds * 1000);
}

void QuoteFeed::setPaused(bool paused)
{
    const bool resumed = m_paused && !paused;
    m_paused = paused;
    // figures that stood still while paused catch up at once, not a whole interval later
    if (resumed && m_intervalSeconds > 0)
        requestCycle();
}

void QuoteFeed::requestCycle()
{
    if (m_inFlight) {
        m_cycleRequested = true;
        return;
    }
    startCycle();
}

QStringList QuoteFeed::subscribedCodes() const
{
    QStringList codes;
    QSet<QString> seen; // hundreds of codes: no search through the list for each
    for (QObject *owner : m_order) {
        const auto found = m_subscriptions.constFind(owner);
        if (found == m_subscriptions.cend())
            continue;
        for (const QString &code : found->codes) {
            if (!seen.contains(code)) {
                seen.insert(code);
                codes << code;
            }
        }
    }
    return codes;
}

bool QuoteFeed::latest(const QString &prefixedCode, StockQuote *quote, QDateTime *arrived) const
{
    const auto found = m_latest.constFind(normalisedCode(prefixedCode));
    if (found == m_latest.cend())
        return false;
    if (quote)
        *quote = found->quote;
    if (arrived)
        *arrived = found->arrived;
    return true;
}

QString QuoteFeed::failureOf(const QString &prefixedCode) const
{
    return m_failedCodes.value(normalisedCode(prefixedCode));
}

QVector<FetchResult> QuoteFeed::latestReplies(const QStringList &prefixedCodes) const
{
    QVector<FetchResult> replies;
    replies.reserve(prefixedCodes.size());
    for (const QString &code : prefixedCodes) {
        FetchResult reply;
        const auto found = m_latest.constFind(normalisedCode(code));
        if (found != m_latest.cend()) {
            reply.ok = true;
            reply.body = found->body;
            reply.httpStatus = 200;
            reply.quote = found->quote;
            reply.checked = true;
        } else {
            reply.error = QStringLiteral("no quote of %1 from the feed yet").arg(code);
            reply.cause = QStringLiteral("行情尚未取到");
        }
        replies << reply;
    }
    return replies;
}

void QuoteFeed::startCycle()
{
    if (m_inFlight || m_paused)
        return;
    const QStringList codes = subscribedCodes();
    if (codes.isEmpty())
        return;
    m_inFlight = true;
    m_cycleRequested = false;
    const QuoteSettings settings = m_settings;
    // the fetch, the parsing and the checks run on the worker; the quotes come back as a
    // queued call on our thread, which the destructor's wait for the worker keeps from
    // outliving us
    QMetaObject::invokeMethod(
        m_worker,
        [this, settings, codes] {
            QVector<CodeFailure> failures;
            // each request's quotes go to the subscribers as soon as it ends, while the
            // others are still on their way
            fetchQuotes(settings, codes,
                        [this, &settings, &failures](const QStringList &batch,
                                                     const QVector<FetchResult> &replies) {
                            QVector<CycleQuote> quotes =
                                readQuotes(settings, batch, replies, &failures);
                            if (quotes.isEmpty())
                                return;
                            QMetaObject::invokeMethod(
                                this,
                                [this, quotes = std::move(quotes)] {
                                    queueDelivery(Delivery{quotes, {}, 0, false});
                                },
                                Qt::QueuedConnection);
                        });
            QMetaObject::invokeMethod(
                this,
                [this, failures, count = codes.size()] {
                    queueDelivery(Delivery{{}, failures, count, true});
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

QVector<QuoteFeed::CycleQuote> QuoteFeed::readQuotes(const QuoteSettings &settings,
                                                     const QStringList &codes,
                                                     const QVector<FetchResult> &replies,
                                                     QVector<CodeFailure> *failures)
{
    QVector<CycleQuote> quotes;
    quotes.reserve(codes.size());
    for (qsizetype i = 0; i < codes.size() && i < replies.size(); ++i) {
        QuoteReading reading = readQuote(codes.at(i), replies.at(i), settings.memory.get());
        if (reading.status == QuoteReading::Status::Failed) {
            QString cause = reading.problem.cause;
            if (cause.isEmpty())
                cause = QStringLiteral("行情服务无响应");
            failures->append(CodeFailure{codes.at(i), cause});
            continue;
        }
        if (reading.found())
            quotes.append(CycleQuote{codes.at(i), std::move(reading.quote), replies.at(i).body});
    }
    return quotes;
}

QString cycleFailureSummary(const QVector<QuoteFeed::CodeFailure> &failures, qsizetype codeCount)
{
    if (failures.isEmpty())
        return {};
    QStringList causes; // in the order they first came
    QHash<QString, QStringList> codesOf;
    for (const QuoteFeed::CodeFailure &failure : failures) {
        if (!codesOf.contains(failure.cause))
            causes << failure.cause;
        codesOf[failure.cause] << failure.code;
    }
    QStringList parts;
    for (const QString &cause : std::as_const(causes)) {
        const QStringList &codes = codesOf.value(cause);
        // a request that failed as a whole for every code needs no list of them
        if (!isCodeOwnFailure(cause) && codes.size() == codeCount) {
            parts << cause;
            continue;
        }
        QString named = codes.mid(0, CodesNamed).join(QLatin1Char(','));
        if (codes.size() > CodesNamed)
            named += QStringLiteral(" 等 %1 只").arg(codes.size());
        parts << QStringLiteral("%1(%2)").arg(cause, named);
    }
    return parts.join(QChar(0xFF1B)); // ；
}

void QuoteFeed::queueDelivery(Delivery delivery)
{
    m_deliveries.append(std::move(delivery));
    drainDeliveries();
}

void QuoteFeed::drainDeliveries()
{
    // a receiver that runs an event loop lets the next delivery in: the loop below takes it
    // in its turn
    if (m_draining)
        return;
    // arrived while the window is kept painted in the middle of other work (a lookup, a
    // statement stepping on the ledger): the subscribers bind and read the ledger, so the
    // quotes wait until that work is over
    if (isInsideWait()) {
        if (!m_drainScheduled) {
            m_drainScheduled = true;
            QTimer::singleShot(DeferredDeliveryMs, this, [this] {
                m_drainScheduled = false;
                drainDeliveries();
            });
        }
        return;
    }
    m_draining = true;
    while (!m_deliveries.isEmpty()) {
        const Delivery delivery = m_deliveries.takeFirst();
        if (delivery.last)
            finishCycle(delivery.failures, delivery.codeCount);
        else
            deliver(delivery.quotes);
    }
    m_draining = false;
}

void QuoteFeed::deliver(const QVector<CycleQuote> &quotes)
{
    const QDateTime arrived = QDateTime::currentDateTime();
    QHash<QString, const StockQuote *> fresh;
    fresh.reserve(quotes.size());
    for (const CycleQuote &quote : quotes) {
        m_latest.insert(quote.code, Arrival{quote.quote, quote.body, arrived});
        m_failedCodes.remove(quote.code);
        fresh.insert(quote.code, &quote.quote);
    }

    // a receiver may subscribe, unsubscribe or even delete owners: walk a copy, and skip
    // an owner that has gone or no longer wants the code
    const QList<QObject *> owners = m_order;
    const quint64 generation = m_generation;
    for (QObject *owner : owners) {
        const auto found = m_subscriptions.constFind(owner);
        if (found == m_subscriptions.cend())
            continue;
        // a copy on purpose: a receiver may change or drop this very subscription
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
        const Subscription subscription = *found;
        for (const QString &code : subscription.codes) {
            const auto quote = fresh.constFind(code);
            if (quote == fresh.cend())
                continue;
            if (m_generation != generation) {
                // a receiver changed the subscriptions: look again
                const auto now = m_subscriptions.constFind(owner);
                if (!subscription.owner || now == m_subscriptions.cend())
                    break;
                if (!now->codes.contains(code))
                    continue;
            }
            subscription.receiver(code, **quote);
        }
    }
}

void QuoteFeed::finishCycle(const QVector<CodeFailure> &failures, qsizetype codeCount)
{
    m_inFlight = false;
    const QString failure = cycleFailureSummary(failures, codeCount);
    m_lastFailure = failure;
    m_failedCount = failures.size();
    m_codeCount = codeCount;
    m_failedCodes.clear();
    for (const CodeFailure &codeFailure : failures)
        m_failedCodes.insert(codeFailure.code, codeFailure.cause);
    if (failure.isEmpty())
        emit cycleFinished();
    else
        emit cycleFailed(failure);
    if (m_cycleRequested)
        startCycle();
}

} // namespace yanlan
