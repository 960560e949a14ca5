#include "CurlTransfer.h"

#include "TransferFailure.h"
#include "common/Text.h"

#include <QUrl>

namespace yanlan::detail {

void initCurlOnce()
{
    static const bool initialized = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialized;
}

QByteArray quoteUrl(const QuoteSettings &settings, const QString &prefixedCode)
{
    // everything but letters, digits and -._~ is escaped, so a code cannot change the
    // request line or the path; the "sz"/"sh" prefix is letters and stays as it is
    return "http://" + settings.host.toUtf8() + "/list=" + QUrl::toPercentEncoding(prefixedCode);
}

CurlSession::CurlSession() : m_curl(curl_easy_init()), m_multi(curl_multi_init()) {}

CurlSession::~CurlSession()
{
    if (m_multi)
        curl_multi_cleanup(m_multi);
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

CURLcode CurlSession::perform(const std::function<bool()> &between)
{
    if (!m_multi)
        return curl_easy_perform(m_curl);
    if (curl_multi_add_handle(m_multi, m_curl) != CURLM_OK)
        return CURLE_FAILED_INIT;
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(m_multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done)
            break;
        curl_multi_poll(m_multi, nullptr, 0, 20, nullptr);
        if (between && !between()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
    }
    curl_multi_remove_handle(m_multi, m_curl);
    return result;
}

FetchResult CurlSession::run(const std::function<bool()> &between)
{
    const CURLcode code = perform(between);
    return m_transfer.finish(m_curl, code);
}

FetchResult CurlSession::unavailable(const QuoteSettings &settings)
{
    FetchResult result;
    result.error = QStringLiteral("cannot start an HTTP transfer");
    result.cause = transferFailureCause(CURLE_FAILED_INIT, 0, settings.timeoutSeconds);
    return result;
}

QString replyTooLargeText()
{
    return QStringLiteral("行情数据过大");
}

QByteArray quoteUrl(const QuoteSettings &settings, const QStringList &prefixedCodes)
{
    QByteArray url = "http://" + settings.host.toUtf8() + "/list=";
    for (qsizetype i = 0; i < prefixedCodes.size(); ++i) {
        if (i > 0)
            url += ',';
        url += QUrl::toPercentEncoding(prefixedCodes.at(i));
    }
    return url;
}

void CurlTransfer::prepare(CURL *handle, const QuoteSettings &settings, const QString &prefixedCode)
{
    prepare(handle, settings, QStringList{prefixedCode});
}

void CurlTransfer::prepare(CURL *handle, const QuoteSettings &settings,
                           const QStringList &prefixedCodes)
{
    m_decodeGbk = true;
    prepareUrl(handle, settings, quoteUrl(settings, prefixedCodes));
}

void CurlTransfer::prepareRaw(CURL *handle, const QuoteSettings &settings,
                              const QByteArray &pathAndQuery)
{
    m_decodeGbk = false;
    prepareUrl(handle, settings, "http://" + settings.host.toUtf8() + pathAndQuery);
}

void CurlTransfer::prepareUrl(CURL *handle, const QuoteSettings &settings, const QByteArray &url)
{
    m_body.clear();
    m_statusLine.clear();
    m_headerBytes = 0;
    m_capReached = Cap::None;
    m_errorBuffer[0] = '\0';

    const long timeout = settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 5;
    m_timeoutSeconds = static_cast<int>(timeout);
    curl_easy_setopt(handle, CURLOPT_URL, url.constData());
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeout);
    // a reply that announces more than the cap is refused before its body is read
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MaxReplyBodyBytes));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CurlTransfer::collectBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CurlTransfer::collectHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
}

FetchResult CurlTransfer::finish(CURL *handle, CURLcode code) const
{
    FetchResult result;
    // curl reports a refusing callback as a write error, a reply announced past the cap
    // as too large a file, and a single header line past its own limit (100 KiB) as out
    // of memory: the only way it runs out of memory on a reply held to 1 MiB
    if (m_capReached != Cap::None || code == CURLE_FILESIZE_EXCEEDED ||
        code == CURLE_OUT_OF_MEMORY) {
        result.cause = replyTooLargeText();
        if (m_capReached == Cap::Headers)
            result.error = QStringLiteral("reply headers past %1 bytes").arg(MaxReplyHeaderBytes);
        else if (code == CURLE_OUT_OF_MEMORY)
            result.error = QStringLiteral("a reply header line past curl's limit");
        else
            result.error = QStringLiteral("reply past %1 bytes").arg(MaxReplyBodyBytes);
        return result;
    }
    if (code != CURLE_OK) {
        result.error = QString::fromUtf8(curl_easy_strerror(code));
        const QString detail = trimText(QString::fromUtf8(m_errorBuffer));
        if (!detail.isEmpty())
            result.error += QStringLiteral(": ") + detail;
        result.cause = transferFailureCause(code, 0, m_timeoutSeconds);
        return result;
    }
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    result.httpStatus = static_cast<int>(status);
    if (status >= 400) {
        result.error = QStringLiteral("HTTP %1").arg(status);
        // "HTTP/1.1 500 Internal Server Error": the reason follows the second blank
        const QList<QByteArray> parts = trimBytes(m_statusLine).split(' ');
        if (parts.size() > 2)
            result.error += QLatin1Char(' ') + QString::fromLatin1(parts.mid(2).join(' '));
        result.cause = transferFailureCause(CURLE_OK, status, m_timeoutSeconds);
        return result;
    }
    result.ok = true;
    if (m_decodeGbk)
        result.body = fromGbk(m_body);
    return result;
}

size_t CurlTransfer::collectBody(char *data, size_t size, size_t count, void *self)
{
    const size_t bytes = size * count;
    CurlTransfer *transfer = static_cast<CurlTransfer *>(self);
    if (bytes > static_cast<size_t>(MaxReplyBodyBytes - transfer->m_body.size())) {
        transfer->m_capReached = Cap::Body;
        return 0; // anything but `bytes` ends the transfer with a write error
    }
    transfer->m_body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

size_t CurlTransfer::collectHeader(char *data, size_t size, size_t count, void *self)
{
    const size_t bytes = size * count;
    CurlTransfer *transfer = static_cast<CurlTransfer *>(self);
    if (bytes > static_cast<size_t>(MaxReplyHeaderBytes - transfer->m_headerBytes)) {
        transfer->m_capReached = Cap::Headers;
        return 0;
    }
    transfer->m_headerBytes += static_cast<qsizetype>(bytes);
    const QByteArray line(data, static_cast<qsizetype>(bytes));
    // the last status line wins (a "100 Continue" may come first)
    if (line.startsWith("HTTP/"))
        transfer->m_statusLine = line;
    return bytes;
}

} // namespace yanlan::detail
