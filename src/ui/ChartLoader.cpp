#include "ChartLoader.h"

#include "common/Messages.h"
#include "market/QuoteClient.h"
#include "market/QuoteReading.h"
#include "market/TransferFailure.h"

namespace yanlan {

ChartLoader::ChartLoader(const QuoteSettings &settings, const QString &prefixedCode,
                         QObject *parent)
    : QObject(parent), m_settings(settings), m_code(prefixedCode)
{
}

ChartLoader::~ChartLoader()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ChartLoader::start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] {
        ChartData data;
        HistoryClient client(m_settings, &m_cancel);
        QuoteReading reading =
            readQuote(m_code, client.fetchQuote(m_code), m_settings.memory.get());
        if (reading.status == QuoteReading::Status::NotFound) {
            data.quoteProblem = msg::QuoteNotFound;
        } else if (!reading.found()) {
            data.quoteProblem = quoteFailureDetail(reading.problem.cause, reading.problem.error);
        } else {
            data.quoteRead = true;
            data.quote = std::move(reading.quote);
        }
        if (!m_cancel)
            data.daily = client.fetchDaily(m_code);
        if (!m_cancel)
            data.minutes = client.fetchMinutes(m_code);
        // the loader outlives this call: its destructor waits for the thread
        QMetaObject::invokeMethod(
            this,
            [this, data = std::move(data)]() mutable {
                m_data = std::move(data);
                m_finished = true;
                emit loaded();
            },
            Qt::QueuedConnection);
    });
}

} // namespace yanlan
