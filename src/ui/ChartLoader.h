#pragma once

#include "market/HistoryClient.h"
#include "market/StockQuote.h"

#include <QObject>

#include <atomic>
#include <thread>

namespace yanlan {

// What a chart window starts from.
struct ChartData
{
    bool quoteRead = false; // a full quote of the security came
    StockQuote quote;
    QString quoteProblem; // why not, in the user's words and the client's
    DailyHistoryResult daily;
    MinuteHistoryResult minutes;
};

// Fetches a security's quote, daily history and today's minutes on a thread of its own, so
// that the window opens at once and keeps painting; loaded() follows on the window's thread.
// Going away cancels what is still in flight.
class ChartLoader : public QObject
{
    Q_OBJECT
public:
    ChartLoader(const QuoteSettings &settings, const QString &prefixedCode,
                QObject *parent = nullptr);
    ~ChartLoader() override;

    void start();
    bool isFinished() const { return m_finished; }
    const ChartData &data() const { return m_data; }

signals:
    void loaded();

private:
    QuoteSettings m_settings;
    QString m_code;
    std::atomic_bool m_cancel{false};
    std::thread m_thread;
    ChartData m_data;
    bool m_finished = false;
};

} // namespace yanlan
