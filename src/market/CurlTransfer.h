#pragma once

#include "QuoteClient.h"

#include <QByteArray>

#include <functional>

#include <curl/curl.h>

namespace yanlan::detail {

// curl_global_init, once per process, safe from any thread.
void initCurlOnce();

// http://HOST/list=<percent-encoded prefixed code>
QByteArray quoteUrl(const QuoteSettings &settings, const QString &prefixedCode);
// http://HOST/list=<code>,<code>,...: several codes in one request
QByteArray quoteUrl(const QuoteSettings &settings, const QStringList &prefixedCodes);

// The most a quote reply may hold. One code's reply is about 250 bytes and a batch of a
// large holding a few tens of kilobytes; a server that sends more is broken or hostile,
// and without a cap a reply that never ends would be kept in memory until none is left.
inline constexpr qsizetype MaxReplyBodyBytes = qsizetype{1024} * 1024;
// The same for the header lines of a reply (all of them together).
inline constexpr qsizetype MaxReplyHeaderBytes = qsizetype{64} * 1024;
// The cause a failure past either cap shows, in the user's words.
QString replyTooLargeText();

// What one transfer collects. Stays at one address while its handle is in use,
// because the handle keeps pointers to it.
class CurlTransfer
{
public:
    CurlTransfer() = default;
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    // Sets every option of a GET for the code on the handle and clears what was collected.
    void prepare(CURL *handle, const QuoteSettings &settings, const QString &prefixedCode);
    void prepare(CURL *handle, const QuoteSettings &settings, const QStringList &prefixedCodes);
    // A GET of http://HOST<pathAndQuery> whose body is kept as it came (see body()), for
    // replies that are not GBK text.
    void prepareRaw(CURL *handle, const QuoteSettings &settings, const QByteArray &pathAndQuery);
    // The outcome once the handle has finished with the given code.
    FetchResult finish(CURL *handle, CURLcode code) const;
    // The body as received.
    QByteArray body() const { return m_body; }

private:
    void prepareUrl(CURL *handle, const QuoteSettings &settings, const QByteArray &url);
    static size_t collectBody(char *data, size_t size, size_t count, void *self);
    static size_t collectHeader(char *data, size_t size, size_t count, void *self);

    QByteArray m_body;
    QByteArray m_statusLine;
    qsizetype m_headerBytes = 0;
    enum class Cap { None, Body, Headers };
    Cap m_capReached = Cap::None; // the cap that stopped the transfer, if one did
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    int m_timeoutSeconds = 0;
    bool m_decodeGbk = true;
};

// One connection's worth of transfers made one after another: an easy handle run through a
// multi handle, so that the wait for the reply can be broken up (to keep the screen painted, or
// to give up when asked).
class CurlSession
{
public:
    CurlSession();
    ~CurlSession();
    CurlSession(const CurlSession &) = delete;
    CurlSession &operator=(const CurlSession &) = delete;

    // False when libcurl could not give a handle; every fetch then fails.
    bool usable() const { return m_curl != nullptr; }
    CURL *handle() const { return m_curl; }
    CurlTransfer &transfer() { return m_transfer; }

    // Runs the prepared transfer to its end. Between waits of at most 20 ms `between` is
    // called; when it answers false the transfer stops with CURLE_ABORTED_BY_CALLBACK.
    CURLcode perform(const std::function<bool()> &between);
    // perform, then the outcome as the transfer saw it
    FetchResult run(const std::function<bool()> &between);
    // The outcome of a fetch that could not start because the handle is missing.
    static FetchResult unavailable(const QuoteSettings &settings);

private:
    CURL *m_curl = nullptr;
    CURLM *m_multi = nullptr;
    CurlTransfer m_transfer;
};

} // namespace yanlan::detail
