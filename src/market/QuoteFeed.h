#pragma once

#include "QuoteClient.h"
#include "QuoteSettings.h"
#include "StockQuote.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <functional>

namespace yanlan {

// The program's one source of quotes that arrive by themselves. Owners subscribe to codes;
// every cycle fetches the union of the subscribed codes once, in batched requests on a
// worker thread, and hands each fresh quote to every subscriber of its code on the thread
// the feed lives on. While a cycle is in flight no other one starts.
class QuoteFeed : public QObject
{
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString &prefixedCode, const StockQuote &quote)>;
    explicit QuoteFeed(const QuoteSettings &settings, QObject *parent = nullptr);
    ~QuoteFeed() override;

    // Replaces the codes `owner` is subscribed to ("sh600000"); `receiver` is called on the
    // UI thread with each fresh quote of one of them. Ends when owner is destroyed or
    // unsubscribes (or subscribes to an empty list).
    void subscribe(QObject *owner, const QStringList &prefixedCodes, Receiver receiver);
    void unsubscribe(QObject *owner);
    void setIntervalSeconds(int seconds); // 0 = only on request
    int intervalSeconds() const { return m_intervalSeconds; }
    void requestCycle(); // a cycle now, or right after the one in flight
    // The last quote the feed delivered for a code and when it arrived; false when none.
    bool latest(const QString &prefixedCode, StockQuote *quote, QDateTime *arrived) const;

    // The replies the feed last had for the codes, in their order, as fetchQuotes gives
    // them; a failed reply for a code it has none of.
    QVector<FetchResult> latestReplies(const QStringList &prefixedCodes) const;

    // While paused (the window is minimised) no cycle starts; one in flight still delivers.
    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    // Where the quotes come from, for the cycles that start from now on.
    void setSettings(const QuoteSettings &settings) { m_settings = settings; }

    // Every code some owner is subscribed to, each once, in the order of subscription.
    QStringList subscribedCodes() const;
    bool cycleInFlight() const { return m_inFlight; }
    // Whether the last cycle failed for some of its codes (their figures are stale) and why
    // (cycleFailureSummary), and how many codes it did not update of how many it asked.
    bool isStale() const { return !m_lastFailure.isEmpty(); }
    QString lastFailure() const { return m_lastFailure; }
    qsizetype failedCodeCount() const { return m_failedCount; }
    bool updatedNothing() const { return m_failedCount > 0 && m_failedCount >= m_codeCount; }
    // Why the last cycle did not update the code (its figures are stale); empty when it did.
    QString failureOf(const QString &prefixedCode) const;

    // A code the last cycle did not update, and why.
    struct CodeFailure
    {
        QString code;
        QString cause;
    };

signals:
    void cycleFinished();                   // a cycle delivered its quotes
    void cycleFailed(const QString &cause); // e.g. "无法连接行情服务器"; last figures stay

private:
    struct Subscription
    {
        QPointer<QObject> owner;
        QStringList codes;
        Receiver receiver;
        QMetaObject::Connection destroyed;
    };
    struct Arrival
    {
        StockQuote quote;
        QString body; // the reply the quote was read from
        QDateTime arrived;
    };

    // a fresh quote of a cycle, read and checked on the worker
    struct CycleQuote
    {
        QString code;
        StockQuote quote;
        QString body;
    };
    // what the worker hands over: a request's quotes, or the end of the cycle
    struct Delivery
    {
        QVector<CycleQuote> quotes;
        QVector<CodeFailure> failures; // with the end: the codes the cycle did not update
        qsizetype codeCount = 0;       // with the end: the codes the cycle asked for
        bool last = false;
    };
    void startCycle();
    // the quotes of a request's replies, read and checked (on the worker); each code that
    // failed goes to *failures with its cause
    static QVector<CycleQuote> readQuotes(const QuoteSettings &settings, const QStringList &codes,
                                          const QVector<FetchResult> &replies,
                                          QVector<CodeFailure> *failures);
    void queueDelivery(Delivery delivery);
    void drainDeliveries(); // in order; later while the window is painted inside other work
    void deliver(const QVector<CycleQuote> &quotes);
    void finishCycle(const QVector<CodeFailure> &failures, qsizetype codeCount);

    QuoteSettings m_settings;
    QThread m_thread;
    QObject *m_worker = nullptr; // lives on m_thread; runs the fetches
    QTimer m_timer;
    int m_intervalSeconds = 0;
    bool m_paused = false;
    bool m_inFlight = false;
    bool m_cycleRequested = false;
    QList<Delivery> m_deliveries;
    bool m_draining = false;
    bool m_drainScheduled = false;
    QString m_lastFailure;
    QHash<QString, QString> m_failedCodes; // code → why the last cycle did not update it
    qsizetype m_failedCount = 0;           // of the last cycle
    qsizetype m_codeCount = 0;             // asked by the last cycle
    QHash<QObject *, Subscription> m_subscriptions;
    QList<QObject *> m_order; // owners in the order they first subscribed
    quint64 m_generation = 0; // counts changes of the subscriptions
    QHash<QString, Arrival> m_latest;
};

// Why a cycle did not update every code: empty when it did; the cause alone when every request
// failed alike ("无法连接行情服务器"); else each cause with the codes it struck, at most five named
// ("行情与所询证券不符(sh600000,sz000001)；行情服务器回复了错误状态 HTTP 500(sz000002)").
QString cycleFailureSummary(const QVector<QuoteFeed::CodeFailure> &failures, qsizetype codeCount);

} // namespace yanlan
