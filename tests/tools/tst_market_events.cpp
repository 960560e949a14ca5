// The simulated market's dividends and bonus issues: the ex-date's reference price, the
// adjustment factors, how many securities have events, and the quotes of an ex-date.

#include "CorporateEvents.h"
#include "DailyWalk.h"
#include "MarketClock.h"
#include "QuoteEngine.h"
#include "Session.h"
#include "Universe.h"
#include "common/TradingCalendar.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace market;

namespace {

class FixedClock : public MarketClock
{
public:
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &t) { m_now = t; }

private:
    QDateTime m_now;
};

QByteArray readFile(const char *path)
{
    QFile f(QString::fromUtf8(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// an entitlement per 10 shares as five numbers: cash (thousandths), bonus, transfer, rights and
// the rights' price (thousandths)
using Terms = QList<qint64>;

Entitlement entitlementOf(const Terms &t, qsizetype at = 0)
{
    return {t[at], t[at + 1], t[at + 2], t[at + 3], t[at + 4]};
}

} // namespace

class TestMarketEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void referencePrice_data();
    void referencePrice();
    void factors_data();
    void factors();
    void shareOfSecurities();
    void exDateQuotes_data();
    void exDateQuotes();

private:
    Universe m_universe;
};

void TestMarketEvents::initTestCase()
{
    QString error;
    QVERIFY2(m_universe.loadCsv(readFile(YANLAN_FUNDS_LIST), readFile(YANLAN_STOCK_LIST), &error),
             qPrintable(error));
}

void TestMarketEvents::referencePrice_data()
{
    QTest::addColumn<qint64>("prevClose"); // thousandths
    QTest::addColumn<Terms>("terms");
    QTest::addColumn<qint64>("tick");
    QTest::addColumn<qint64>("reference");
    QTest::addColumn<QString>("mark");
    // (20.35 − 0.40 + 5.50 × 0.2) ÷ (1 + 0.1 + 0.2) = 16.1923
    QTest::newRow("10派4送1配2 at 5.50")
        << qint64(20350) << Terms{4000, 1, 0, 2, 5500} << qint64(10) << qint64(16190) << "DR";
    QTest::newRow("10派5") << qint64(10000) << Terms{5000, 0, 0, 0, 0} << qint64(10) << qint64(9500)
                           << "XD";
    QTest::newRow("10送3") << qint64(13000) << Terms{0, 3, 0, 0, 0} << qint64(10) << qint64(10000)
                           << "XR";
    // 10.005 rounds half up
    QTest::newRow("10转10, half a tick")
        << qint64(20010) << Terms{0, 0, 10, 0, 0} << qint64(10) << qint64(10010) << "XR";
    QTest::newRow("10派2.5转5") << qint64(15000) << Terms{2500, 0, 5, 0, 0} << qint64(10)
                                << qint64(9830) << "DR";
    QTest::newRow("10派0.123, a fund's tick")
        << qint64(1234) << Terms{123, 0, 0, 0, 0} << qint64(1) << qint64(1222) << "XD";
    QTest::newRow("a dividend above the price")
        << qint64(50) << Terms{1000, 0, 0, 0, 0} << qint64(10) << qint64(10) << "XD";
}

void TestMarketEvents::referencePrice()
{
    QFETCH(qint64, prevClose);
    QFETCH(Terms, terms);
    const Entitlement entitlement = entitlementOf(terms);
    QFETCH(qint64, tick);
    QFETCH(qint64, reference);
    QFETCH(QString, mark);
    QCOMPARE(qint64(exReferencePrice(prevClose, entitlement, tick)), reference);
    QCOMPARE(QString::fromLatin1(exMarkText(exMarkOf(entitlement))), mark);
}

void TestMarketEvents::factors_data()
{
    QTest::addColumn<QList<int>>("exDays");
    QTest::addColumn<Terms>("terms"); // five numbers an event
    QTest::newRow("one dividend") << QList<int>{40} << Terms{3000, 0, 0, 0, 0};
    QTest::newRow("the SSE case") << QList<int>{40} << Terms{4000, 1, 0, 2, 5500};
    QTest::newRow("a dividend, then 10送3, then both")
        << QList<int>{20, 60, 61} << Terms{2000, 0, 0, 0, 0, 0, 3, 0, 0, 0, 1500, 0, 5, 0, 0};
}

void TestMarketEvents::factors()
{
    // each ex-date starts from the reference price of the close before, and the factor steps by
    // the close before ÷ the reference price, multiplied up: 前复权 has no gap at the ex-date
    QFETCH(QList<int>, exDays);
    QFETCH(Terms, terms);
    std::vector<CorporateEvent> events;
    for (qsizetype i = 0; i < exDays.size(); ++i)
        events.push_back(
            {exDays[i] - 1, exDays[i], exDays[i], exDays[i], entitlementOf(terms, 5 * i)});
    const Security &s = *m_universe.find(QStringLiteral("sh600000"));
    const DailyWalk walk(s, 12345, {}, EventSchedule(events));
    const std::vector<DayClose> days = walk.days(1, 80);
    double expected = 1.0;
    qsizetype next = 0;
    for (size_t i = 1; i < days.size(); ++i) {
        const DayClose &d = days[i];
        const std::int64_t day = std::int64_t(i) + 1;
        QCOMPARE(d.lastClose, days[i - 1].close);
        if (next < exDays.size() && day == exDays[next]) {
            const Entitlement e = entitlementOf(terms, 5 * next++);
            const std::int64_t reference = exReferencePrice(d.lastClose * s.tick, e, s.tick);
            QCOMPARE(d.prevClose * s.tick, reference);
            QCOMPARE(d.mark, exMarkOf(e));
            expected *= double(d.lastClose) / double(d.prevClose);
        } else {
            QCOMPARE(d.prevClose, d.lastClose);
            QCOMPARE(d.mark, ExMark::None);
        }
        QVERIFY(std::fabs(d.factor - expected) < 1e-12);
        // 前复权 of the close before equals the reference price so adjusted
        const double before = double(days[i - 1].close) * days[i - 1].factor;
        QVERIFY(std::fabs(before - double(d.prevClose) * d.factor) < 1e-6);
    }
    QCOMPARE(next, exDays.size());
}

void TestMarketEvents::shareOfSecurities()
{
    // most stocks pay a cash dividend in a year, some issue bonus or transfer shares; funds and
    // indices have no events, and a stock has at most one a year
    int stocks = 0, payers = 0, issuers = 0;
    for (const Security &s : m_universe.all()) {
        const EventSchedule schedule(s, std::uint64_t(qHash(s.code)), 243);
        const std::vector<CorporateEvent> year = schedule.exBetween(243 * 20, 243 * 21 - 1);
        if (s.kind != Kind::Stock) {
            QVERIFY2(schedule.exBetween(0, 243 * 40).empty(), qPrintable(s.code));
            continue;
        }
        ++stocks;
        QVERIFY(year.size() <= 1);
        for (const CorporateEvent &e : year) {
            payers += e.entitlement.paysCash();
            issuers += e.entitlement.issuesShares();
            QCOMPARE(e.exDay, e.recordDay + 1);
            QCOMPARE(e.payDay, e.exDay);
            QCOMPARE(e.listingDay, e.exDay);
            // a yield of at most 3.5 % on the reference level
            QVERIFY(e.entitlement.cashPer10 <= s.reference * 10 * 351 / 10000 + 10);
        }
    }
    QVERIFY(stocks > 4000);
    QVERIFY2(payers > stocks * 7 / 10 && payers < stocks * 9 / 10,
             qPrintable(QString::number(payers)));
    QVERIFY2(issuers > stocks / 20 && issuers < stocks / 5, qPrintable(QString::number(issuers)));
}

void TestMarketEvents::exDateQuotes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("exchange") << int(ClockMode::Exchange);
    QTest::newRow("always") << int(ClockMode::Always);
}

void TestMarketEvents::exDateQuotes()
{
    // every event of a year of a few stocks: on its ex-date the quote opens from the reference
    // price of the record date's close, its limits follow from it and its name carries the
    // mark; the day after the name is plain again and the bars' factors step on the ex-date
    QFETCH(int, mode);
    FixedClock clock;
    const Session session(ClockMode(mode), std::nullopt);
    const QuoteEngine engine(session, clock);
    const QDate today(2026, 12, 14);
    const bool exchange = ClockMode(mode) == ClockMode::Exchange;
    const auto dayAfter = [exchange](const QDate &d) {
        return exchange ? yanlan::TradingCalendar::nextTradingDay(d) : d.addDays(1);
    };
    const QTime closing = exchange ? QTime(15, 30) : QTime(23, 59, 59);
    int seen = 0;
    for (const char *code : {"sh600000", "sz000002", "sz300059", "sh688111", "sh601318", "sz000651",
                             "sh600519", "sz002415"}) {
        const Security &s = *m_universe.find(QString::fromLatin1(code));
        clock.set(QDateTime(today, QTime(10, 0)));
        const std::vector<EventRecord> records = engine.events(s, engine.now(), 400);
        for (const EventRecord &r : records) {
            if (!r.settled)
                continue;
            ++seen;
            QCOMPARE(r.exDate, dayAfter(r.recordDate));
            clock.set(QDateTime(r.recordDate, closing));
            const Quote before = engine.quote(s, engine.now());
            QCOMPARE(before.mark, ExMark::None);
            QCOMPARE(r.lastClose, before.price);
            clock.set(QDateTime(r.exDate, QTime(9, 31)));
            const Quote ex = engine.quote(s, engine.now());
            QCOMPARE(ex.prevClose, exReferencePrice(before.price, r.event.entitlement, s.tick));
            QCOMPARE(ex.prevClose, r.reference);
            QCOMPARE(ex.limitUp, limitUpFor(ex.prevClose / s.tick, s.bandPercent) * s.tick);
            QCOMPARE(ex.limitDown, limitDownFor(ex.prevClose / s.tick, s.bandPercent) * s.tick);
            QCOMPARE(ex.mark, exMarkOf(r.event.entitlement));
            // 分时 of the ex-date is drawn against the reference price
            QCOMPARE(engine.minutes(s, engine.now()).prevClose, r.reference);
            QVERIFY(quoteFields(s, ex).startsWith(QLatin1String(exMarkText(ex.mark)) + s.quoteName +
                                                  QLatin1Char(',')));
            clock.set(QDateTime(dayAfter(r.exDate), QTime(9, 31)));
            QCOMPARE(engine.quote(s, engine.now()).mark, ExMark::None);

            // the bars: the factor steps by the record date's close ÷ the reference price
            clock.set(QDateTime(dayAfter(r.exDate), QTime(9, 31)));
            const std::vector<DayBar> bars = engine.dailyBars(s, engine.now(), 2);
            QCOMPARE(bars[0].day, r.recordDate);
            QCOMPARE(bars[1].day, r.exDate);
            QVERIFY(std::fabs(bars[1].factor / bars[0].factor -
                              double(r.lastClose) / double(r.reference)) < 1e-9);
        }
    }
    QVERIFY2(seen >= 4, qPrintable(QString::number(seen)));
}

QTEST_GUILESS_MAIN(TestMarketEvents)
#include "tst_market_events.moc"
