#include "ChartLoader.h"

#include "common/Messages.h"
#include "market/QuoteClient.h"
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
        const FetchResult reply = client.fetchQuote(m_code);
        if (!reply.ok) {
            data.quoteProblem = reply.detail();
        } else if (isNotFoundBody(reply.body)) {
            data.quoteProblem = msg::QuoteNotFound;
        } else if (const QString problem = quoteBodyProblem(reply.body); !problem.isEmpty()) {
            data.quoteProblem = quoteFailureDetail(malformedReplyCause(), problem);
        } else {
            data.quoteRead = true;
            data.quote = parseQuote(reply.body);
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
