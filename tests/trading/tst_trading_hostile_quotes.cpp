// A quote service that misbehaves, served byte for byte by a real server on loopback:
// a reply that never ends, headers that never end, a body cut mid-field, NUL and invalid
// GBK bytes, numbers that are not numbers, a 10 MB name, HTTP/0.9, a redirect to itself,
// one byte a second. Each lookup must end with its message within the time-out, with
// memory bounded and at most the two requests of a lookup; a buy on what was shown
// writes nothing unless the quote was usable.

#include "RawReplyServer.h"
#include "RecordingPrompter.h"
#include "TestLedger.h"
#include "TestQuoteServer.h"
#include "TradingFixture.h"
#include "common/Messages.h"
#include "common/Text.h"
#include "trading/BuyOrder.h"
#include "trading/QuotePanel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace yanlan;
using namespace yanlan::test;

namespace {

constexpr int QuoteTimeoutSeconds = 2;
// Far above what a capped reply needs and far below what an uncapped endless reply
// piles up within the time-out on loopback (gigabytes).
constexpr qint64 MemoryGrowthLimit = 64 * 1024 * 1024;

// The resident size of this process, sampled on a thread of its own; peak() is the
// largest value seen since construction.
class ResidentPeak
{
public:
    ResidentPeak() : m_baseline(resident()), m_peak(m_baseline)
    {
        m_sampler = std::thread([this] {
            while (!m_done) {
                const qint64 now = resident();
                qint64 seen = m_peak;
                while (now > seen && !m_peak.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~ResidentPeak() { stop(); }
    void stop()
    {
        m_done = true;
        if (m_sampler.joinable())
            m_sampler.join();
    }
    qint64 growth() const { return m_peak - m_baseline; }

    static qint64 resident()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> pages = statm.readAll().split(' ');
        return pages.value(1).toLongLong() * ::sysconf(_SC_PAGESIZE);
    }

private:
    qint64 m_baseline;
    std::atomic<qint64> m_peak;
    std::atomic<bool> m_done{false};
    std::thread m_sampler;
};

QByteArray gbk(const QString &text)
{
    return toGbk(text);
}

// A 200 reply with its length.
QByteArray whole(const QByteArray &body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/javascript; charset=GBK\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A 200 reply without a length: its body ends when the connection does.
QByteArray headOnly()
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/javascript; charset=GBK\r\n"
           "Connection: close\r\n\r\n";
}

QByteArray quoteBytes(const QStringList &firstFields)
{
    return gbk(quoteReply(QStringLiteral("sz000001"), firstFields));
}

QByteArray withName(const QByteArray &nameBytes)
{
    QByteArray reply = quoteBytes({QStringLiteral("NAME")});
    reply.replace("NAME", nameBytes);
    return reply;
}

} // namespace

class TestHostileQuotes : public QObject
{
    Q_OBJECT

private slots:
    void lookupEndsWithItsMessage_data();
    void lookupEndsWithItsMessage();
};

void TestHostileQuotes::lookupEndsWithItsMessage_data()
{
    // sent first, then `repeated` again and again (after `pauseMs` each time) until the
    // client goes; an empty `repeated` closes the connection after the head
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("repeated");
    QTest::addColumn<int>("pauseMs");
    // a part of the read-failure text, or empty when the panel fills
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("name"); // the name shown when the panel fills
    QTest::addColumn<bool>("buyDone"); // a buy of 100 shares at the shown price goes through

    const QString tooLarge = QStringLiteral("行情数据过大");
    const QString fine = QStringLiteral("平安银行");
    const QByteArray fullQuote = quoteBytes({});
    QByteArray filler(64 * 1024, 'x');

    QTest::newRow("a sound reply (the harness works)")
        << whole(fullQuote) << QByteArray() << 0 << QString() << fine << true;

    QTest::newRow("endless body") << headOnly() + "var hq_str_sz000001=\""
                                  << gbk(QStringLiteral("平安银行,")).repeated(8192) << 0
                                  << tooLarge << QString() << false;
    QTest::newRow("endless header lines")
        << QByteArray("HTTP/1.1 200 OK\r\n")
        << QByteArray("X-Filler: ") + QByteArray(200, 'a') + "\r\n"
        << 0 << tooLarge << QString() << false;
    QTest::newRow("one endless header line") << QByteArray("HTTP/1.1 200 OK\r\nX-Filler: ")
                                             << filler << 0 << tooLarge << QString() << false;
    QTest::newRow("10 MB name with its length")
        << whole(withName(gbk(QStringLiteral("名")).repeated(5 * 1024 * 1024))) << QByteArray() << 0
        << tooLarge << QString() << false;
    QTest::newRow("10 MB name without a length")
        << headOnly() + withName(gbk(QStringLiteral("名")).repeated(5 * 1024 * 1024))
        << QByteArray() << 0 << tooLarge << QString() << false;

    QTest::newRow("body cut mid-field")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n") + fullQuote.left(60)
        << QByteArray() << 0 << QStringLiteral("transfer closed") << QString() << false;
    QTest::newRow("body cut mid-field, no length")
        << headOnly() + fullQuote.left(60) << QByteArray() << 0 << QStringLiteral("fields")
        << QString() << false;
    QTest::newRow("HTTP/0.9: no status line")
        << fullQuote << QByteArray() << 0 << QStringLiteral("HTTP/0.9") << QString() << false;
    QTest::newRow("redirect to itself")
        << QByteArray("HTTP/1.1 302 Found\r\nLocation: /list=sz000001\r\nContent-Length: 0\r\n\r\n")
        << QByteArray() << 0 << QStringLiteral("no double quote") << QString() << false;
    QTest::newRow("one byte a second") << headOnly() + "var hq_str_sz000001=\"" << QByteArray("9")
                                       << 1000 << QStringLiteral("Timeout") << QString() << false;
    QTest::newRow("silence after the head") << headOnly() << QByteArray(" ") << 60000
                                            << QStringLiteral("Timeout") << QString() << false;

    // what the service should never send, inside a quote that is otherwise sound
    QTest::newRow("NUL inside the name")
        << whole(withName(QByteArray("\xc6\xbd\0\xb0\xb2\xd2\xf8\xd0\xd0", 9))) << QByteArray() << 0
        << QString() << fine << true;
    QTest::newRow("invalid GBK bytes in the name")
        // 81 7F is no GBK character: U+FFFD, and the DEL is dropped with the controls
        << whole(withName(QByteArray("\xc6\xbd\x81\x7f\xb0\xb2\xd2\xf8\xd0\xd0"))) << QByteArray()
        << 0 << QString() << QStringLiteral("平\uFFFD安银行") << true;
    // numbers that are not numbers, or that cannot be true, are a failed read: never shown
    const QString absurd = QStringLiteral("行情数据超出合理范围\rabsurd quote figure");
    QTest::newRow("NUL bytes in every number")
        << whole(quoteBytes({}).replace(".", QByteArray(".\0", 2))) << QByteArray() << 0 << absurd
        << QString() << false;
    QTest::newRow("1e308 as the price") << whole(quoteBytes({fine, "1e308", "1e308", "1e308"}))
                                        << QByteArray() << 0 << absurd << QString() << false;
    QTest::newRow("nan as the price") << whole(quoteBytes({fine, "nan", "nan", "nan"}))
                                      << QByteArray() << 0 << absurd << QString() << false;
    QTest::newRow("inf as the price") << whole(quoteBytes({fine, "inf", "-inf", "inf"}))
                                      << QByteArray() << 0 << absurd << QString() << false;
    QTest::newRow("1e308 as volume and turnover")
        << whole(
               quoteBytes({fine, "10", "10", "10.5", "11", "9", "10.4", "10.5", "1e308", "-1e308"}))
        << QByteArray() << 0 << absurd << QString() << false;
}

void TestHostileQuotes::lookupEndsWithItsMessage()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, repeated);
    QFETCH(int, pauseMs);
    QFETCH(QString, failure);
    QFETCH(QString, name);
    QFETCH(bool, buyDone);

    RawReplyServer server([&](RawConnection &connection) {
        if (!connection.send(head))
            return;
        while (!repeated.isEmpty() && (pauseMs == 0 || connection.pause(pauseMs))) {
            if (!connection.send(repeated))
                return;
        }
    });
    TestLedger t;
    const QStringList before = committedRows(t.path());

    QuoteSettings settings;
    settings.host = server.host();
    settings.timeoutSeconds = QuoteTimeoutSeconds;
    CurrentQuote current;
    FixedClock clock;

    ResidentPeak memory;
    QElapsedTimer elapsed;
    elapsed.start();
    const PanelOutcome outcome =
        lookupPanel(AccountCode(1), TradeSide::Buy, QStringLiteral("000001"), current, t.ledger(),
                    settings, clock);
    const qint64 milliseconds = elapsed.elapsed();
    memory.stop();
    qInfo("%s: %lld ms, resident growth %lld KiB, %lld bytes sent, %d request(s)",
          QTest::currentDataTag(), milliseconds, memory.growth() / 1024, server.bytesSent(),
          server.connectionCount());

    // cut by the time-out (or sooner), not left to run as long as the server likes
    QVERIFY2(milliseconds < (QuoteTimeoutSeconds + 5) * 1000,
             qPrintable(QString::number(milliseconds)));
    QVERIFY2(memory.growth() < MemoryGrowthLimit, qPrintable(QString::number(memory.growth())));
    QVERIFY(server.connectionCount() >= 1 && server.connectionCount() <= 2); // sz, then sh at most

    if (!failure.isEmpty()) {
        QCOMPARE(outcome.kind, PanelOutcome::Kind::Failed);
        QVERIFY2(outcome.message.startsWith(msg::ReadQuoteFailed + QChar(13)),
                 qPrintable(outcome.message));
        QVERIFY2(outcome.message.contains(failure), qPrintable(outcome.message));
        QCOMPARE(server.connectionCount(), 1); // a failed request ends the lookup
        QCOMPARE(committedRows(t.path()), before);
        return;
    }

    QCOMPARE(outcome.kind, PanelOutcome::Kind::Filled);
    QCOMPARE(outcome.view.name, name);
    QCOMPARE(outcome.view.quoteFields.size(), 20);

    // the user buys what the panel shows
    RecordingPrompter prompter;
    const OrderOutcome order =
        placeBuyOrder(orderInput(1, QStringLiteral("100"), outcome.view.priceText), current,
                      t.ledger(), prompter);
    if (!buyDone) {
        QVERIFY(order != OrderOutcome::Done);
        QVERIFY2(!prompter.informed.isEmpty() &&
                     prompter.informed.last().startsWith(QStringLiteral("对不起,")),
                 qPrintable(prompter.informed.join(QLatin1Char('|'))));
        QCOMPARE(committedRows(t.path()), before);
        return;
    }
    QCOMPARE(order, OrderOutcome::Done);
    QCOMPARE(t.scalar(QStringLiteral("SELECT GPName FROM tJXC WHERE GP='sz000001'")), name);
    QCOMPARE(t.scalar(QStringLiteral("SELECT COUNT(*) FROM tJXC")), QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(TestHostileQuotes)
#include "tst_trading_hostile_quotes.moc"
