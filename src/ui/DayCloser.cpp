#include "DayCloser.h"

#include "analytics/DailyRecord.h"
#include "analytics/DayCloses.h"
#include "market/HistoryClient.h"

#include <QMetaObject>

#include <algorithm>

namespace yanlan {

namespace {

// How often the day is looked at: a change of day starts a round.
constexpr int DayCheckMs = 60 * 1000;

} // namespace

DayCloser::DayCloser(AppContext &context, QObject *parent) : QObject(parent), m_context(context)
{
    m_dayTimer.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_dayTimer, &QTimer::timeout, this, &DayCloser::checkDay);
    m_dayTimer.start(DayCheckMs);
}

DayCloser::~DayCloser()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void DayCloser::checkDay()
{
    if (m_context.clock && m_context.clock->today() != m_day)
        closePastDays();
}

void DayCloser::closePastDays()
{
    if (m_running || !m_context.ledger || !m_context.clock)
        return;
    const QDate today = m_context.clock->today();
    // what the accounts need, read on this thread: the ledger is this thread's
    QStringList codes;
    QDate first;
    for (AccountCode account : AccountCode::all()) {
        DayCloseNeeds needs;
        QString error;
        if (!dayCloseNeeds(account, *m_context.ledger, BenchmarkCode, &needs, &error))
            continue;
        for (const QString &code : std::as_const(needs.codes)) {
            if (!codes.contains(code))
                codes << code;
        }
        if (needs.firstDay.isValid() && (!first.isValid() || needs.firstDay < first))
            first = needs.firstDay;
    }
    m_day = today;
    if (codes.isEmpty() || !first.isValid() || first >= today)
        return;
    if (m_thread.joinable())
        m_thread.join();
    m_running = true;
    // a row a calendar day at most, and the day before the first for where the benchmark starts
    const int days = std::clamp(int(first.daysTo(today)) + 10, 1, HistoryClient::MaxDays);
    const QuoteSettings settings = m_context.quoteSettings;
    m_thread = std::thread([this, settings, codes, days] {
        HistoryClient client(settings, &m_cancel);
        QHash<QString, DailyHistory> histories;
        for (const QString &code : codes) {
            if (m_cancel)
                break;
            const DailyHistoryResult result = client.fetchDaily(code, days);
            if (result.status == HistoryStatus::Read)
                histories.insert(code, result.history);
        }
        // the closer outlives this call: its destructor waits for the thread
        QMetaObject::invokeMethod(
            this, [this, histories] { write(histories); }, Qt::QueuedConnection);
    });
}

void DayCloser::write(const QHash<QString, DailyHistory> &histories)
{
    int written = 0;
    for (AccountCode account : AccountCode::all()) {
        int days = 0;
        QString error;
        // a day that cannot be written now is written at the next round
        if (writeDayCloses(account, *m_context.ledger, BenchmarkCode, histories, m_day, &days,
                           &error))
            written += days;
    }
    m_running = false;
    emit finished(written);
}

} // namespace yanlan
