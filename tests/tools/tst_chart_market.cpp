// The history the bundled market serves, read by the charts' client, against the market's own
// quotes: the last finished day closes at today's previous close, today's minutes add up to
// the quote's volume and end at its price.
#include "TestMetaTypes.h"
#include "market/HistoryClient.h"
#include "market/KLineSeries.h"
#include "market/QuoteClient.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

using namespace yanlan;

class ChartMarketTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void historyAgreesWithTheQuote_data();
    void historyAgreesWithTheQuote();
    void unknownCodeIsNotOffered();
    void eventsReadFromTheMarket();

private:
    QProcess m_market;
    QuoteSettings m_settings;
};

void ChartMarketTest::initTestCase()
{
    // a seeded market: its figures stand still, so that the quote and the history agree; one
    // security held at limit-up and one suspended
    m_market.start(QStringLiteral(YANLAN_MARKET_BIN),
                   {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                    QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--pin"),
                    QStringLiteral("sh603000=limit-up"), QStringLiteral("--pin"),
                    QStringLiteral("sz000004=suspended")});
    QVERIFY(m_market.waitForStarted(5000));
    while (!m_market.canReadLine())
        QVERIFY2(m_market.waitForReadyRead(5000), "the market printed no address");
    const QString line = QString::fromUtf8(m_market.readLine()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^listening on (127\\.0\\.0\\.1:\\d+)$")).match(line);
    QVERIFY2(match.hasMatch(), qPrintable(line));
    m_settings.host = match.captured(1);
}

void ChartMarketTest::cleanupTestCase()
{
    m_market.terminate();
    if (!m_market.waitForFinished(5000))
        m_market.kill();
}

void ChartMarketTest::historyAgreesWithTheQuote_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("trading");
    QTest::newRow("Shanghai stock") << QStringLiteral("sh600000") << true;
    QTest::newRow("Shenzhen stock") << QStringLiteral("sz000001") << true;
    QTest::newRow("index") << QStringLiteral("sh000300") << true;
    QTest::newRow("fund") << QStringLiteral("sh510300") << true;
    QTest::newRow("sealed at limit-up") << QStringLiteral("sh603000") << true;
    QTest::newRow("suspended") << QStringLiteral("sz000004") << false;
}

void ChartMarketTest::historyAgreesWithTheQuote()
{
    QFETCH(QString, code);
    QFETCH(bool, trading);
    HistoryClient client(m_settings);
    const FetchResult reply = client.fetchQuote(code);
    QVERIFY2(reply.ok, qPrintable(reply.error));
    QVERIFY(quoteBodyProblem(reply.body).isEmpty());
    const StockQuote quote = parseQuote(reply.body);

    const DailyHistoryResult daily = client.fetchDaily(code);
    QVERIFY2(daily.status == HistoryStatus::Read, qPrintable(daily.error));
    QCOMPARE(daily.history.rows.size(), HistoryClient::MaxDays);
    QVERIFY2(std::abs(daily.history.rows.constLast().close - quote.prevClose()) < 0.0005,
             qPrintable(QStringLiteral("%1 %2")
                            .arg(daily.history.rows.constLast().close)
                            .arg(quote.prevClose())));
    QVERIFY(daily.history.rows.constLast().day < quoteDate(quote));

    const MinuteHistoryResult minutes = client.fetchMinutes(code);
    QVERIFY2(minutes.status == HistoryStatus::Read, qPrintable(minutes.error));
    QCOMPARE(minutes.history.date, quoteDate(quote));
    QVERIFY(std::abs(minutes.history.prevClose - quote.prevClose()) < 0.0005);
    double volume = 0;
    double turnover = 0;
    for (const MinuteBar &row : minutes.history.rows) {
        volume += row.volume;
        turnover += row.turnover;
    }
    QCOMPARE(volume, quote.volume());
    QVERIFY(std::abs(turnover - quote.turnover()) < 0.01 * minutes.history.rows.size() + 0.01);

    KLineSeries series;
    series.setHistory(daily.history.rows);
    QCOMPARE(series.applyQuote(quote, QDate()), trading);
    if (!trading) {
        QVERIFY(minutes.history.rows.isEmpty());
        return;
    }
    QVERIFY(!minutes.history.rows.isEmpty());
    QVERIFY(std::abs(minutes.history.rows.constLast().price - quote.price()) < 0.0005);
    const DailyBar &today = series.bars().constLast();
    QCOMPARE(today.close, quote.price());
    QCOMPARE(today.high, quote.high());
    QCOMPARE(today.low, quote.low());
    QCOMPARE(series.previousClose(series.size() - 1), daily.history.rows.constLast().close);
}

void ChartMarketTest::unknownCodeIsNotOffered()
{
    HistoryClient client(m_settings);
    QCOMPARE(client.fetchDaily(QStringLiteral("sz999999")).status, HistoryStatus::NotOffered);
    QCOMPARE(client.fetchMinutes(QStringLiteral("sz999999")).status, HistoryStatus::NotOffered);
}

void ChartMarketTest::eventsReadFromTheMarket()
{
    // the program reads the market's dividends and bonus issues, and its 前复权 daily chart has
    // no gap at any of their ex-dates: the record date's close, adjusted, is the reference price
    HistoryClient client(m_settings);
    int settled = 0;
    for (const char *code : {"sh600000", "sz000002", "sh601318", "sz000651", "sh600519", "sz002415",
                             "sz300059", "sh688111"}) {
        const QString c = QString::fromLatin1(code);
        const EventsResult events = client.fetchEvents(c);
        QVERIFY2(events.status == HistoryStatus::Read, qPrintable(events.error));
        const DailyHistoryResult daily = client.fetchDaily(c);
        QCOMPARE(daily.status, HistoryStatus::Read);
        KLineSeries series;
        series.setHistory(daily.history.rows);
        series.setAdjustment(PriceAdjustment::Forward);
        for (const CorporateEvent &e : events.events) {
            QVERIFY(e.exDate > e.recordDate);
            QCOMPARE(e.payDate, e.exDate);
            QCOMPARE(e.listingDate, e.exDate);
            if (e.reference <= 0)
                continue; // announced, still to come
            QVERIFY(e.reference < e.prevClose);
            qsizetype ex = -1;
            for (qsizetype i = 1; i < series.size(); ++i) {
                if (series.rawBars().at(i).day == e.exDate)
                    ex = i;
            }
            if (ex < 0)
                continue;
            ++settled;
            QCOMPARE(series.rawBars().at(ex - 1).day, e.recordDate);
            QVERIFY(std::abs(series.rawBars().at(ex - 1).close - e.prevClose) < 0.0005);
            QVERIFY(series.exDateIndexes().contains(ex));
            const double adjustedReference =
                e.reference * series.rawBars().at(ex).factor / series.rawBars().constLast().factor;
            QVERIFY2(std::abs(series.bars().at(ex - 1).close - adjustedReference) < 1e-6,
                     qPrintable(c));
        }
    }
    QVERIFY2(settled >= 4, qPrintable(QString::number(settled)));
    const EventsResult index = client.fetchEvents(QStringLiteral("sh000001"));
    QCOMPARE(index.status, HistoryStatus::Read);
    QVERIFY(index.events.isEmpty());
}

QTEST_GUILESS_MAIN(ChartMarketTest)
#include "tst_chart_market.moc"
