#include "TestQuoteServer.h"
#include "common/Text.h"
#include "common/Waiting.h"
#include "market/QuoteFeed.h"
#include "market/QuoteReading.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

using namespace yanlan;
using yanlan::test::quoteReply;
using yanlan::test::TestQuoteServer;

namespace {

// What one subscriber received: each code with its price, in arrival order.
struct Received
{
    QStringList codes;
    QStringList prices;
    bool offThread = false;
};

QuoteFeed::Receiver recorder(Received &received)
{
    return [&received](const QString &code, const StockQuote &quote) {
        received.codes << code;
        received.prices << quote.text(StockQuote::PriceField);
        if (QThread::currentThread() != qApp->thread())
            received.offThread = true;
    };
}

QStringList codesOf(const QStringList &targets)
{
    QStringList codes;
    for (const QString &target : targets)
        codes << target.mid(QStringLiteral("/list=").size()).split(QLatin1Char(','));
    return codes;
}

} // namespace

class QuoteFeedTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cycleFetchesTheUnionOnceAndDeliversOncePerSubscriber_data();
    void cycleFetchesTheUnionOnceAndDeliversOncePerSubscriber();
    void failedCycleKeepsTheFiguresAndRecovers_data();
    void failedCycleKeepsTheFiguresAndRecovers();
    void nothingIsFetchedWhilePausedOrUnsubscribed();
    void noCycleStartsWhileOneIsInFlight();
    void endsWithTheOwner();
    void intervalRunsCyclesByThemselves();
    void quotesWaitWhileTheWindowIsKeptPaintedDuringOtherWork();
    void eachCodeGetsOnlyItsOwnSecuritysQuote_data();
    void eachCodeGetsOnlyItsOwnSecuritysQuote();
    void aPreviousCloseThatChangesWithinTheDayIsAnotherSecurity();
    void failureSummaryNamesTheCodesAndTheCause_data();
    void failureSummaryNamesTheCodesAndTheCause();
    void codesNoExchangeHasAreNeverAsked();

private:
    QuoteSettings settings(int perRequest = 100) const
    {
        QuoteSettings s;
        s.host = m_server->host();
        s.timeoutSeconds = 2;
        s.codesPerRequest = perRequest;
        return s;
    }
    void serve(const QStringList &codes, const QString &price)
    {
        for (const QString &code : codes)
            m_server->setQuote(code,
                               quoteReply(code, {test::listedName(code), QStringLiteral("10.00"),
                                                 QStringLiteral("10.00"), price}));
    }
    static bool runCycle(QuoteFeed &feed)
    {
        QSignalSpy finished(&feed, &QuoteFeed::cycleFinished);
        QSignalSpy failed(&feed, &QuoteFeed::cycleFailed);
        feed.requestCycle();
        return QTest::qWaitFor([&] { return finished.count() + failed.count() > 0; }, 5000);
    }

    std::unique_ptr<TestQuoteServer> m_server;
};

void QuoteFeedTest::init()
{
    m_server = std::make_unique<TestQuoteServer>();
}

void QuoteFeedTest::cycleFetchesTheUnionOnceAndDeliversOncePerSubscriber_data()
{
    QTest::addColumn<QList<QStringList>>("subscriptions"); // one list per owner
    QTest::addColumn<int>("perRequest");
    QTest::addColumn<int>("requests");
    // per owner, each code once; the quotes come request by request, so across requests in the
    // order the replies arrive
    QTest::addColumn<QList<QStringList>>("delivered");

    const QString a = QStringLiteral("sz000001"), b = QStringLiteral("sh600000"),
                  c = QStringLiteral("sz300750"), d = QStringLiteral("sh601318"),
                  e = QStringLiteral("sz000002");
    QTest::newRow("two owners, one code each")
        << QList<QStringList>{{a}, {b}} << 100 << 1 << QList<QStringList>{{a}, {b}};
    QTest::newRow("shared code asked once, given to both")
        << QList<QStringList>{{a, b}, {b, c}} << 100 << 1 << QList<QStringList>{{a, b}, {b, c}};
    QTest::newRow("a code twice in one list is delivered once")
        << QList<QStringList>{{a, a, QStringLiteral(" SZ000001 ")}} << 100 << 1
        << QList<QStringList>{{a}};
    QTest::newRow("union batched two codes a request")
        << QList<QStringList>{{a, b, c}, {c, d, e}, {e, a}} << 2 << 3
        << QList<QStringList>{{a, b, c}, {c, d, e}, {e, a}};
    QTest::newRow("unknown code: no delivery, no failure")
        << QList<QStringList>{{a, QStringLiteral("sz123456")}} << 100 << 1
        << QList<QStringList>{{a}};
}

void QuoteFeedTest::cycleFetchesTheUnionOnceAndDeliversOncePerSubscriber()
{
    QFETCH(QList<QStringList>, subscriptions);
    QFETCH(int, perRequest);
    QFETCH(int, requests);
    QFETCH(QList<QStringList>, delivered);

    QStringList served;
    for (const QStringList &codes : subscriptions)
        served << codes;
    served.removeAll(QStringLiteral("sz123456"));
    for (QString &code : served)
        code = code.trimmed().toLower();
    serve(served, QStringLiteral("10.50"));
    m_server->setFallbackReply(200, "var hq_str_sz123456=\"\";\n");

    QuoteFeed feed(settings(perRequest));
    std::vector<std::unique_ptr<QObject>> owners;
    QVector<Received> received(subscriptions.size());
    for (int i = 0; i < subscriptions.size(); ++i) {
        owners.push_back(std::make_unique<QObject>());
        feed.subscribe(owners.back().get(), subscriptions.at(i), recorder(received[i]));
    }
    QSignalSpy failed(&feed, &QuoteFeed::cycleFailed);
    QVERIFY(runCycle(feed));
    QCOMPARE(failed.count(), 0);

    QCOMPARE(m_server->requestCount(), requests);
    QStringList asked = codesOf(m_server->requestedTargets());
    const qsizetype askedCount = asked.size();
    asked.removeDuplicates();
    QCOMPARE(askedCount, asked.size()); // every code of the union asked exactly once
    QStringList expectedUnion = feed.subscribedCodes();
    asked.sort();
    expectedUnion.sort();
    QCOMPARE(asked, expectedUnion);
    for (int i = 0; i < received.size(); ++i) {
        QStringList got = received.at(i).codes;
        QStringList expected = delivered.at(i);
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
        QVERIFY(!received.at(i).offThread);
    }
}

void QuoteFeedTest::failedCycleKeepsTheFiguresAndRecovers_data()
{
    QTest::addColumn<QString>("failure"); // how the service fails
    QTest::addColumn<QString>("cause");   // what the status line says: the real cause
    QTest::newRow("service gone") << "gone" << QStringLiteral("无法连接行情服务器");
    QTest::newRow("error status") << "503" << QStringLiteral("行情服务器回复了错误状态 HTTP 503");
    QTest::newRow("reply over the cap") << "large" << QStringLiteral("行情数据过大");
    QTest::newRow("a price not a number")
        << "nan" << QStringLiteral("行情数据超出合理范围(sz000001)");
    QTest::newRow("garbled") << "garbled" << QStringLiteral("行情数据格式不正确(sz000001)");
}

void QuoteFeedTest::failedCycleKeepsTheFiguresAndRecovers()
{
    QFETCH(QString, failure);
    QFETCH(QString, cause);
    const QString code = QStringLiteral("sz000001");
    serve({code}, QStringLiteral("10.50"));
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    feed.subscribe(&owner, {code}, recorder(received));
    QVERIFY(runCycle(feed));
    QCOMPARE(received.prices, QStringList{QStringLiteral("10.50")});
    StockQuote before;
    QDateTime arrivedBefore;
    QVERIFY(feed.latest(code, &before, &arrivedBefore));

    QSignalSpy failed(&feed, &QuoteFeed::cycleFailed);
    QSignalSpy finished(&feed, &QuoteFeed::cycleFinished);
    const QString target = QStringLiteral("/list=") + code;
    if (failure == QLatin1String("gone")) {
        QuoteSettings gone = settings();
        gone.host = QStringLiteral("127.0.0.1:%1").arg(TestQuoteServer::unusedPort());
        feed.setSettings(gone);
    } else if (failure == QLatin1String("503")) {
        m_server->setReply(target, 503, "busy");
    } else if (failure == QLatin1String("large")) {
        m_server->setReply(target, 200, QByteArray(1100 * 1024, 'x'));
    } else if (failure == QLatin1String("nan")) {
        m_server->setQuote(code,
                           quoteReply(code, {QStringLiteral("平安银行"), QStringLiteral("10.00"),
                                             QStringLiteral("10.00"), QStringLiteral("nan")}));
    } else {
        m_server->setReply(target, 200, "var hq_str_sz000001=\"平安银行,1,2\";\n");
    }
    QVERIFY(runCycle(feed));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), cause);
    QCOMPARE(finished.count(), 0);
    QVERIFY(feed.isStale());
    QCOMPARE(received.prices.size(), 1); // nothing delivered, nothing cleared
    StockQuote kept;
    QDateTime arrivedKept;
    QVERIFY(feed.latest(code, &kept, &arrivedKept));
    QCOMPARE(kept.price(), before.price());
    QCOMPARE(arrivedKept, arrivedBefore);

    // the next cycle finds the service again
    feed.setSettings(settings());
    serve({code}, QStringLiteral("10.60"));
    QVERIFY(runCycle(feed));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!feed.isStale());
    QCOMPARE(received.prices, (QStringList{QStringLiteral("10.50"), QStringLiteral("10.60")}));
}

void QuoteFeedTest::nothingIsFetchedWhilePausedOrUnsubscribed()
{
    serve({QStringLiteral("sz000001")}, QStringLiteral("10.50"));
    QuoteFeed feed(settings());
    feed.setIntervalSeconds(1);
    QSignalSpy finished(&feed, &QuoteFeed::cycleFinished);

    // nobody subscribed: the ticks ask for nothing
    feed.requestCycle();
    QTest::qWait(1300);
    QCOMPARE(m_server->requestCount(), 0);

    QObject owner;
    Received received;
    feed.setPaused(true);
    feed.subscribe(&owner, {QStringLiteral("sz000001")}, recorder(received));
    feed.requestCycle();
    QTest::qWait(1300);
    QCOMPARE(m_server->requestCount(), 0);
    QVERIFY(received.codes.isEmpty());

    // restored: the figures catch up at once
    feed.setPaused(false);
    QVERIFY(QTest::qWaitFor([&] { return finished.count() > 0; }, 900));
    QCOMPARE(received.codes, QStringList{QStringLiteral("sz000001")});
}

void QuoteFeedTest::noCycleStartsWhileOneIsInFlight()
{
    serve({QStringLiteral("sz000001")}, QStringLiteral("10.50"));
    m_server->setDelay(400);
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    feed.subscribe(&owner, {QStringLiteral("sz000001")}, recorder(received));
    QSignalSpy finished(&feed, &QuoteFeed::cycleFinished);
    feed.requestCycle();
    QVERIFY(feed.cycleInFlight());
    feed.requestCycle();
    feed.requestCycle();
    QTest::qWait(150);
    QCOMPARE(m_server->requestCount(), 1);
    // the requests made meanwhile make one more cycle, right after
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, 3000));
    QTest::qWait(600);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(m_server->requestCount(), 2);
    QCOMPARE(received.codes.size(), 2);
}

void QuoteFeedTest::endsWithTheOwner()
{
    serve({QStringLiteral("sz000001"), QStringLiteral("sh600000")}, QStringLiteral("10.50"));
    QuoteFeed feed(settings());
    Received kept, dropped, emptied;
    QObject keeper, emptier;
    {
        QObject gone;
        feed.subscribe(&gone, {QStringLiteral("sh600000")}, recorder(dropped));
    }
    feed.subscribe(&keeper, {QStringLiteral("sh600000")}, recorder(dropped));
    feed.unsubscribe(&keeper);
    feed.subscribe(&keeper, {QStringLiteral("sz000001")}, recorder(kept));
    feed.subscribe(&emptier, {QStringLiteral("sh600000")}, recorder(emptied));
    feed.subscribe(&emptier, {}, recorder(emptied));
    QCOMPARE(feed.subscribedCodes(), QStringList{QStringLiteral("sz000001")});
    QVERIFY(runCycle(feed));
    QCOMPARE(m_server->requestedTargets(), QStringList{QStringLiteral("/list=sz000001")});
    QCOMPARE(kept.codes.size(), 1);
    QVERIFY(dropped.codes.isEmpty());
    QVERIFY(emptied.codes.isEmpty());
}

void QuoteFeedTest::intervalRunsCyclesByThemselves()
{
    serve({QStringLiteral("sz000001")}, QStringLiteral("10.50"));
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    feed.subscribe(&owner, {QStringLiteral("sz000001")}, recorder(received));
    QSignalSpy finished(&feed, &QuoteFeed::cycleFinished);
    feed.setIntervalSeconds(1);
    QVERIFY(QTest::qWaitFor([&] { return finished.count() >= 2; }, 3500));
    feed.setIntervalSeconds(0); // only on request from now on
    const int cycles = finished.count();
    QTest::qWait(1500);
    QCOMPARE(finished.count(), cycles);
}

void QuoteFeedTest::quotesWaitWhileTheWindowIsKeptPaintedDuringOtherWork()
{
    // a lookup on this thread waits for a slow service, painting the window meanwhile as the
    // program does; the feed's cycle ends in the middle of that wait
    serve({QStringLiteral("sz000001")}, QStringLiteral("10.50"));
    m_server->setDelay(100);
    TestQuoteServer slow;
    slow.setQuote(QStringLiteral("sh600000"), quoteReply(QStringLiteral("sh600000"), {}));
    slow.setDelay(800);
    QuoteSettings slowSettings = settings();
    slowSettings.host = slow.host();

    setWaitHook([] { QCoreApplication::processEvents(); });
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    bool deliveredInsideWait = false;
    feed.subscribe(&owner, {QStringLiteral("sz000001")},
                   [&](const QString &code, const StockQuote &quote) {
                       deliveredInsideWait = deliveredInsideWait || isInsideWait();
                       recorder(received)(code, quote);
                   });
    feed.requestCycle();
    const QVector<FetchResult> lookup = fetchQuotes(slowSettings, {QStringLiteral("sh600000")});
    setWaitHook({});
    QVERIFY(lookup.value(0).ok);
    QVERIFY(received.codes.isEmpty()); // held back while the lookup waited
    QVERIFY(QTest::qWaitFor([&] { return !received.codes.isEmpty(); }, 2000));
    QVERIFY(!deliveredInsideWait);
    QCOMPARE(received.codes, QStringList{QStringLiteral("sz000001")});
}

// One request for 平安银行 and 浦发银行, answered with the lines given: what each gets, and what
// the status line says.
void QuoteFeedTest::eachCodeGetsOnlyItsOwnSecuritysQuote_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("delivered"); // code:price
    QTest::addColumn<QString>("failure");

    const QString a = QStringLiteral("sz000001"), b = QStringLiteral("sh600000");
    auto line = [](const QString &code, const QString &name, const QString &price) {
        return quoteReply(code, {name, QStringLiteral("10.00"), QStringLiteral("10.00"), price});
    };
    const QString goodA = line(a, QStringLiteral("平安银行"), QStringLiteral("10.10"));
    const QString goodB = line(b, QStringLiteral("浦发银行"), QStringLiteral("10.20"));
    QTest::newRow("both right") << goodA + goodB << QStringList{a + ":10.10", b + ":10.20"}
                                << QString();
    QTest::newRow("the lines swapped under each other's code")
        << line(a, QStringLiteral("浦发银行"), QStringLiteral("10.20")) +
               line(b, QStringLiteral("平安银行"), QStringLiteral("10.10"))
        << QStringList{} << QStringLiteral("行情与所询证券不符(sz000001,sh600000)");
    QTest::newRow("one mislabelled, the other kept")
        << goodA + line(b, QStringLiteral("中国平安"), QStringLiteral("64.00"))
        << QStringList{a + ":10.10"} << QStringLiteral("行情与所询证券不符(sh600000)");
    QTest::newRow("a line missing")
        << goodA << QStringList{a + ":10.10"} << QStringLiteral("行情回复缺少该证券(sh600000)");
    QTest::newRow("a line nobody asked for, in place of one asked")
        << goodA +
               line(QStringLiteral("sh601318"), QStringLiteral("中国平安"), QStringLiteral("64.00"))
        << QStringList{a + ":10.10"} << QStringLiteral("行情回复缺少该证券(sh600000)");
    QTest::newRow("a renamed security keeps its quotes")
        << goodA + line(b, QStringLiteral("浦发新名"), QStringLiteral("10.30"))
        << QStringList{a + ":10.10", b + ":10.30"} << QString();
}

void QuoteFeedTest::eachCodeGetsOnlyItsOwnSecuritysQuote()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, delivered);
    QFETCH(QString, failure);
    m_server->setReply(QStringLiteral("/list=sz000001,sh600000"), 200, toGbk(reply));
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    feed.subscribe(&owner, {QStringLiteral("sz000001"), QStringLiteral("sh600000")},
                   recorder(received));
    QVERIFY(runCycle(feed));
    QStringList got;
    for (qsizetype i = 0; i < received.codes.size(); ++i)
        got << received.codes.at(i) + QLatin1Char(':') + received.prices.at(i);
    QCOMPARE(got, delivered);
    QCOMPARE(feed.lastFailure(), failure);
    for (const QString &code : {QStringLiteral("sz000001"), QStringLiteral("sh600000")}) {
        const bool updated = received.codes.contains(code);
        QCOMPARE(feed.failureOf(code).isEmpty(), updated);
        QCOMPARE(feed.latest(code, nullptr, nullptr), updated);
    }
}

// Within one quote date a security's previous close does not change; a quote that says
// otherwise is about another one. The next day has a previous close of its own.
void QuoteFeedTest::aPreviousCloseThatChangesWithinTheDayIsAnotherSecurity()
{
    const QString code = QStringLiteral("sz000001");
    auto serveDay = [this, &code](const QString &prevClose, const QString &price,
                                  const QString &date) {
        QStringList fields{QStringLiteral("平安银行"), prevClose, prevClose, price};
        QStringList reply = parseQuote(quoteReply(code, fields)).fields;
        reply[StockQuote::DateField] = date;
        m_server->setQuote(
            code,
            QStringLiteral("var hq_str_%1=\"%2\";\n").arg(code, reply.join(QLatin1Char(','))));
    };
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    feed.subscribe(&owner, {code}, recorder(received));

    serveDay(QStringLiteral("10.00"), QStringLiteral("10.10"), QStringLiteral("2026-12-14"));
    QVERIFY(runCycle(feed));
    serveDay(QStringLiteral("64.00"), QStringLiteral("63.95"), QStringLiteral("2026-12-14"));
    QVERIFY(runCycle(feed));
    QCOMPARE(received.prices, QStringList{QStringLiteral("10.10")});
    QCOMPARE(feed.failureOf(code), mismatchedQuoteCause());
    serveDay(QStringLiteral("10.10"), QStringLiteral("10.30"), QStringLiteral("2026-12-15"));
    QVERIFY(runCycle(feed));
    QCOMPARE(received.prices, (QStringList{QStringLiteral("10.10"), QStringLiteral("10.30")}));
    QVERIFY(!feed.isStale());
}

void QuoteFeedTest::failureSummaryNamesTheCodesAndTheCause_data()
{
    QTest::addColumn<QStringList>("failures"); // code:cause
    QTest::addColumn<int>("codeCount");
    QTest::addColumn<QString>("summary");

    const QString gone = QStringLiteral("无法连接行情服务器");
    const QString large = QStringLiteral("行情数据过大");
    const QString mismatch = mismatchedQuoteCause();
    QTest::newRow("nothing failed") << QStringList{} << 3 << QString();
    QTest::newRow("the service gone for all")
        << QStringList{"sz000001:" + gone, "sh600000:" + gone} << 2 << gone;
    QTest::newRow("one request of two too large")
        << QStringList{"sz000001:" + large} << 2 << QStringLiteral("行情数据过大(sz000001)");
    QTest::newRow("a mismatch of every code still names them")
        << QStringList{"sz000001:" + mismatch} << 1
        << QStringLiteral("行情与所询证券不符(sz000001)");
    QTest::newRow("two causes") << QStringList{"sz000001:" + mismatch, "sh600000:" + gone,
                                               "sz000002:" + mismatch}
                                << 5
                                << QStringLiteral("行情与所询证券不符(sz000001,sz000002)；"
                                                  "无法连接行情服务器(sh600000)");
    QStringList many;
    for (int i = 1; i <= 7; ++i)
        many << QStringLiteral("sz00000%1:").arg(i) + mismatch;
    QTest::newRow("many codes of one cause")
        << many << 100
        << QStringLiteral("行情与所询证券不符(sz000001,sz000002,sz000003,sz000004,"
                          "sz000005 等 7 只)");
}

void QuoteFeedTest::failureSummaryNamesTheCodesAndTheCause()
{
    QFETCH(QStringList, failures);
    QFETCH(int, codeCount);
    QFETCH(QString, summary);
    QVector<QuoteFeed::CodeFailure> list;
    for (const QString &failure : failures)
        list.append(
            {failure.section(QLatin1Char(':'), 0, 0), failure.section(QLatin1Char(':'), 1)});
    QCOMPARE(cycleFailureSummary(list, codeCount), summary);
}

// A damaged watchlist's 10,000-character code, an empty one or one of no exchange would make
// every request of the cycle fail (HTTP 414): they are left out, the others still asked.
void QuoteFeedTest::codesNoExchangeHasAreNeverAsked()
{
    serve({QStringLiteral("sz000001")}, QStringLiteral("10.50"));
    QuoteFeed feed(settings());
    QObject owner;
    Received received;
    feed.subscribe(&owner,
                   {QString(10000, QLatin1Char('9')), QString(), QStringLiteral("bj830799"),
                    QStringLiteral("sz00001"), QStringLiteral("sz000001")},
                   recorder(received));
    QCOMPARE(feed.subscribedCodes(), QStringList{QStringLiteral("sz000001")});
    QVERIFY(runCycle(feed));
    QCOMPARE(m_server->requestedTargets(), QStringList{QStringLiteral("/list=sz000001")});
    QCOMPARE(received.prices, QStringList{QStringLiteral("10.50")});
}

QTEST_GUILESS_MAIN(QuoteFeedTest)
#include "tst_quote_feed.moc"
