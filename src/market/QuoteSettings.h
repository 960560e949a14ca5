#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace yanlan {

class QuoteMemory;
// A memory of its own for one program's quotes (see QuoteMemory).
std::shared_ptr<QuoteMemory> newQuoteMemory();

// Where quotes come from and how long we wait for them.
struct QuoteSettings
{
    // "HOST[:PORT]" of the quote service; the bundled simulated service by default.
    QString host = QStringLiteral("127.0.0.1:18080");
    // Both the connect time-out and the time-out of a whole request.
    int timeoutSeconds = 5;
    // Transfers in flight at once when many quotes are fetched together.
    int maxConcurrent = 32;
    // Codes asked in one request when many quotes are fetched together.
    int codesPerRequest = 100;
    // The page behind 【所有股票】; by default the stock screener of the quote service.
    QString stockListUrl = defaultStockListUrl();
    // What the quotes read so far said of each security today, shared by every copy.
    std::shared_ptr<QuoteMemory> memory = newQuoteMemory();

    static QString defaultStockListUrl();
    // The stock screener page of a service at "HOST[:PORT]" speaking the simulated one's paths.
    static QString stockListUrlAt(const QString &host);

    // Command line (--quote-host, --quote-timeout, --quote-concurrency, --stock-list-url,
    // each as "--opt value" or "--opt=value") over the environment (YANLAN_QUOTE_HOST,
    // YANLAN_QUOTE_TIMEOUT, YANLAN_QUOTE_CONCURRENCY, YANLAN_STOCK_LIST_URL) over the
    // defaults; the stock-list address follows the quote host unless it is given itself.
    // A value that is empty, or a number that is unreadable or not positive,
    // is passed over: the weaker source (or the default) stays.
    static QuoteSettings resolve(const QStringList &arguments, const QProcessEnvironment &env);
};

} // namespace yanlan
