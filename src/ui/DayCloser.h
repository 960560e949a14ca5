#pragma once

#include "AppContext.h"
#include "market/PriceHistory.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <thread>

namespace yanlan {

// Writes each account's past days at their close (writeDayCloses) once the window is up, and
// again whenever the day changes: the daily history of what the accounts traded and of the
// benchmark is read on a thread of its own, the ledger written on the window's thread once it
// has come. Going away cancels what is still in flight.
class DayCloser : public QObject
{
    Q_OBJECT
public:
    explicit DayCloser(AppContext &context, QObject *parent = nullptr);
    ~DayCloser() override;

    // A round now, unless one is on its way.
    void closePastDays();
    bool isRunning() const { return m_running; }

signals:
    // A round ended; written counts the days it wrote, of all accounts.
    void finished(int written);

private:
    void write(const QHash<QString, DailyHistory> &histories);
    void checkDay();

    AppContext &m_context;
    std::atomic_bool m_cancel{false};
    std::thread m_thread;
    bool m_running = false;
    QDate m_day; // the day of the last round
    QTimer m_dayTimer;
};

} // namespace yanlan
