// The simulated market's engine, driven through its own clock: when it trades, how one day
// follows another, the limits of each board, and its history against its quotes.

#include "DailyWalk.h"
#include "Hash.h"
#include "MarketClock.h"
#include "QuoteEngine.h"
#include "Session.h"
#include "Universe.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace market;

namespace {

class ManualClock : public MarketClock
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

// a Friday, the Saturday after it and the Monday after that
const QDate kFriday(2026, 12, 11), kSaturday(2026, 12, 12), kMonday(2026, 12, 14);

QDateTime at(const QDate &d, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(d, QTime(h, m, s, ms));
}

// the figures of a quote a client sees, without the time it shows
QList<qint64> figures(const Quote &q)
{
    QList<qint64> f{q.prevClose, q.open, q.price, q.high, q.low, q.volume, q.turnover, q.suspended};
    for (const Level &l : q.bids)
        f << l.price << l.volume;
    for (const Level &l : q.asks)
        f << l.price << l.volume;
    return f;
}

struct Engine
{
    ManualClock clock;
    QuoteEngine engine;
    Engine(ClockMode mode, std::optional<std::uint64_t> seed = std::nullopt)
        : engine(Session(mode, seed), clock)
    {
    }
    Quote quote(const Security &s, const QDateTime &t)
    {
        clock.set(t);
        return engine.quote(s, engine.now());
    }
};

} // namespace

class TestMarketEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sessionSteps_data();
    void sessionSteps();
    void snapshotsAgree();
    void lunchAndWeekendStandStill();
    void seedFreezes();
    void daysFollowEachOther_data();
    void daysFollowEachOther();
    void dailyMovesStayModest();
    void boardLimits_data();
    void boardLimits();
    void fundTick();
    void fundsAndIndicesQuoted();
    void minutesAgreeWithQuotes_data();
    void minutesAgreeWithQuotes();
    void turnoverFollowsEachStep();

private:
    const Security &security(const char *code) const
    {
        const Security *s = m_universe.find(QString::fromLatin1(code));
        Q_ASSERT(s);
        return *s;
    }

    Universe m_universe;
};

void TestMarketEngine::initTestCase()
{
    QString error;
    QVERIFY2(m_universe.loadCsv(readFile(YANLAN_FUNDS_LIST), readFile(YANLAN_STOCK_LIST), &error),
             qPrintable(error));
    QVERIFY(m_universe.all().size() > 5000);
}

void TestMarketEngine::sessionSteps_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("day"); // the market day a request sees
    QTest::addColumn<int>("step");
    QTest::addColumn<QTime>("shown"); // the time the quote shows
    const int always = int(ClockMode::Always), exchange = int(ClockMode::Exchange);
    QTest::newRow("always: midnight") << always << at(kFriday, 0, 0) << kFriday << 1 << QTime(0, 0);
    QTest::newRow("always: Saturday evening") << always << at(kSaturday, 21, 0, 4, 500) << kSaturday
                                              << (21 * 3600 + 4) / 3 + 1 << QTime(21, 0, 3);
    QTest::newRow("always: last snapshot")
        << always << at(kSaturday, 23, 59, 59, 999) << kSaturday << 28800 << QTime(23, 59, 57);
    QTest::newRow("exchange: before the open")
        << exchange << at(kMonday, 8, 0) << kMonday << 0 << QTime(8, 0);
    QTest::newRow("exchange: the open")
        << exchange << at(kMonday, 9, 30) << kMonday << 1 << QTime(9, 30);
    QTest::newRow("exchange: morning's last snapshot")
        << exchange << at(kMonday, 11, 29, 59) << kMonday << 2400 << QTime(11, 29, 57);
    QTest::newRow("exchange: lunch")
        << exchange << at(kMonday, 12, 15, 1) << kMonday << 2400 << QTime(12, 15);
    QTest::newRow("exchange: afternoon")
        << exchange << at(kMonday, 13, 0, 2) << kMonday << 2401 << QTime(13, 0);
    QTest::newRow("exchange: after the close")
        << exchange << at(kMonday, 18, 0) << kMonday << 4800 << QTime(18, 0);
    QTest::newRow("exchange: Saturday shows Friday's close")
        << exchange << at(kSaturday, 10, 0) << kFriday << 4800 << QTime(15, 0);
    QTest::newRow("exchange: Sunday too")
        << exchange << at(kSaturday.addDays(1), 23, 0) << kFriday << 4800 << QTime(15, 0);
}

void TestMarketEngine::sessionSteps()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, now);
    QFETCH(QDate, day);
    QFETCH(int, step);
    QFETCH(QTime, shown);
    const Moment m = Session(ClockMode(mode), std::nullopt).at(now);
    QCOMPARE(m.date, day);
    QCOMPARE(m.step, step);
    QCOMPARE(m.stamp, QDateTime(day, shown));
}

void TestMarketEngine::snapshotsAgree()
{
    Engine e(ClockMode::Always);
    const Security &s = security("sh600000");
    const Quote a = e.quote(s, at(kSaturday, 21, 0, 3));
    const Quote b = e.quote(s, at(kSaturday, 21, 0, 5, 999));
    QCOMPARE(figures(b), figures(a));
    QCOMPARE(b.stamp, a.stamp);
    // the next snapshot has traded once more
    const Quote c = e.quote(s, at(kSaturday, 21, 0, 6));
    QVERIFY(c.volume > a.volume);
    QCOMPARE(c.stamp, at(kSaturday, 21, 0, 6));

    // asked in another order, or after the cache saw later steps, a step shows the same
    Engine fresh(ClockMode::Always);
    fresh.quote(s, at(kSaturday, 22, 0));
    QCOMPARE(figures(fresh.quote(s, at(kSaturday, 21, 0, 4))), figures(a));
}

void TestMarketEngine::lunchAndWeekendStandStill()
{
    Engine e(ClockMode::Exchange);
    const Security &s = security("sz000002");
    const QList<qint64> lunch = figures(e.quote(s, at(kFriday, 11, 30, 0)));
    QCOMPARE(figures(e.quote(s, at(kFriday, 11, 29, 58))), lunch);
    QCOMPARE(figures(e.quote(s, at(kFriday, 12, 59, 59))), lunch);
    QVERIFY(figures(e.quote(s, at(kFriday, 13, 0, 0))) != lunch);

    const QList<qint64> close = figures(e.quote(s, at(kFriday, 15, 0)));
    QCOMPARE(figures(e.quote(s, at(kFriday, 14, 59, 58))), close);
    QCOMPARE(figures(e.quote(s, at(kSaturday, 10, 0))), close);
    QCOMPARE(figures(e.quote(s, at(kSaturday.addDays(1), 21, 0))), close);
    QCOMPARE(e.quote(s, at(kSaturday, 10, 0)).stamp, at(kFriday, 15, 0));
    // Monday morning opens from Friday's close
    QCOMPARE(e.quote(s, at(kMonday, 9, 0)).prevClose, e.quote(s, at(kFriday, 15, 0)).price);

    // around the clock the weekend trades like any day
    Engine always(ClockMode::Always);
    const Quote a = always.quote(s, at(kSaturday, 12, 0));
    const Quote b = always.quote(s, at(kSaturday, 12, 0, 3));
    QVERIFY(b.volume > a.volume);
    QCOMPARE(a.stamp.date(), kSaturday);
}

void TestMarketEngine::seedFreezes()
{
    for (const ClockMode mode : {ClockMode::Always, ClockMode::Exchange}) {
        Engine e(mode, 7), other(mode, 8);
        for (const char *code : {"sh600000", "sz300059", "sh510300", "sh000001"}) {
            const Security &s = security(code);
            const QList<qint64> first = figures(e.quote(s, at(kMonday, 9, 31)));
            for (const QDateTime &t :
                 {at(kMonday, 12, 0), at(kSaturday, 21, 0), at(kMonday.addDays(30), 14, 0)})
                QCOMPARE(figures(e.quote(s, t)), first);
            QVERIFY(figures(other.quote(s, at(kMonday, 9, 31))) != first);
        }
        // the history stands still too, only its dates follow the calendar
        const Security &s = security("sz000001");
        e.clock.set(at(kMonday, 10, 0));
        const std::vector<DayBar> monday = e.engine.dailyBars(s, e.engine.now(), 20);
        e.clock.set(at(kMonday.addDays(1), 10, 0));
        const std::vector<DayBar> tuesday = e.engine.dailyBars(s, e.engine.now(), 20);
        QCOMPARE(monday.back().day, mode == ClockMode::Always ? kMonday.addDays(-1) : kFriday);
        QCOMPARE(tuesday.back().day, kMonday);
        QCOMPARE(monday.back().close, tuesday.back().close);
        QCOMPARE(e.quote(s, at(kMonday, 10, 0)).prevClose, monday.back().close);
    }
}

void TestMarketEngine::daysFollowEachOther_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("code");
    for (const char *code :
         {"sz000001", "sz300059", "sh688111", "sh510300", "sh000300", "sh600519", "sz000004"}) {
        QTest::addRow("always %s", code) << int(ClockMode::Always) << code;
        QTest::addRow("exchange %s", code) << int(ClockMode::Exchange) << code;
    }
}

void TestMarketEngine::daysFollowEachOther()
{
    QFETCH(int, mode);
    QFETCH(QString, code);
    const Security &s = *m_universe.find(code);
    Engine e{ClockMode(mode)};
    const bool exchange = ClockMode(mode) == ClockMode::Exchange;
    const QTime lastSnapshot = exchange ? QTime(15, 30) : QTime(23, 59, 58);

    // the bars a later day serves are the days as they closed, live
    e.clock.set(at(kMonday.addDays(1), 10, 0));
    const std::vector<DayBar> bars = e.engine.dailyBars(s, e.engine.now(), 9);
    QCOMPARE(bars.size(), size_t(9));
    QCOMPARE(bars.back().day, kMonday);
    for (size_t i = 1; i < bars.size(); ++i) {
        const QDate expected = exchange && bars[i - 1].day.dayOfWeek() == 5
                                   ? bars[i - 1].day.addDays(3)
                                   : bars[i - 1].day.addDays(1);
        QCOMPARE(bars[i].day, expected);
    }
    QCOMPARE(e.quote(s, at(kMonday.addDays(1), 10, 0)).prevClose, bars.back().close);

    for (size_t i = 0; i < bars.size(); ++i) {
        const DayBar &b = bars[i];
        const Quote closing = e.quote(s, QDateTime(b.day, lastSnapshot));
        const QDate next = i + 1 < bars.size() ? bars[i + 1].day : kMonday.addDays(1);
        const Quote morning = e.quote(s, at(next, 0, 0, 1));
        // a position keeps its value overnight: the next day opens from this close
        if (s.fixture == Fixture::None) {
            QCOMPARE(morning.prevClose, closing.price);
            const QList<qint64> live{closing.open,  closing.high,   closing.low,
                                     closing.price, closing.volume, closing.turnover};
            const QList<qint64> served{b.open, b.high, b.low, b.close, b.volume, b.turnover};
            QCOMPARE(served, live);
        } else {
            // a fixed security keeps its behaviour on the day a client sees; its past follows the
            // walk
            QCOMPARE(morning.prevClose, b.close);
        }
        QVERIFY(b.low <= std::min(b.open, b.close) && std::max(b.open, b.close) <= b.high);
        QVERIFY(b.volume > 0 && b.turnover > 0);
    }
}

void TestMarketEngine::dailyMovesStayModest()
{
    // every security over a thousand days: each close within the band of the one before, most
    // within 3 %, and prices that wander instead of standing still
    qint64 moves = 0, small = 0, wanderers = 0, securities = 0;
    for (const Security &s : m_universe.all()) {
        const std::vector<std::int64_t> c = DailyWalk(s, codeHash(s.code)).closes(9000, 10000);
        for (size_t i = 1; i < c.size(); ++i) {
            QVERIFY2(c[i] >= limitDownFor(c[i - 1], s.bandPercent) &&
                         c[i] <= limitUpFor(c[i - 1], s.bandPercent),
                     qPrintable(s.code));
            ++moves;
            small += std::abs(double(c[i]) / double(c[i - 1]) - 1) <= 0.03;
        }
        const auto [lo, hi] = std::minmax_element(c.begin(), c.begin() + 120); // about half a year
        wanderers += double(*hi) / double(*lo) > 1.08;
        ++securities;
        QVERIFY(*std::min_element(c.begin(), c.end()) > 0);
    }
    QVERIFY2(small > moves * 95 / 100,
             qPrintable(QStringLiteral("%1 of %2").arg(small).arg(moves)));
    QVERIFY2(wanderers > securities * 3 / 4,
             qPrintable(QStringLiteral("%1 of %2").arg(wanderers).arg(securities)));
}

void TestMarketEngine::boardLimits_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("side"); // +1 sealed at limit-up, −1 at limit-down
    QTest::newRow("main board up") << "sh600519" << 10 << 1;
    QTest::newRow("main board down") << "sz000725" << 10 << -1;
    QTest::newRow("ChiNext up") << "sz300750" << 20 << 1;
    QTest::newRow("STAR down") << "sh688001" << 20 << -1;
    QTest::newRow("fund up") << "sz159949" << 10 << 1;
}

void TestMarketEngine::boardLimits()
{
    QFETCH(QString, code);
    QFETCH(int, band);
    QFETCH(int, side);
    const Security &s = *m_universe.find(code);
    const qint64 scale = s.tick == 1 ? 1 : 10; // limits round to the security's tick
    for (const ClockMode mode : {ClockMode::Always, ClockMode::Exchange}) {
        Engine e(mode);
        for (const QDateTime &t :
             {at(kMonday, 9, 0), at(kMonday, 10, 17, 31), at(kSaturday, 22, 0)}) {
            const Quote q = e.quote(s, t);
            const qint64 prev = q.prevClose / scale;
            const qint64 limit =
                side > 0 ? (prev * (100 + band) + 50) / 100 : (prev * (100 - band) + 50) / 100;
            QCOMPARE(q.price, limit * scale);
            QCOMPARE(side > 0 ? q.limitUp : q.limitDown, limit * scale);
            // the queue waits at the limit, the other side is empty
            const std::array<Level, 5> &queue = side > 0 ? q.bids : q.asks;
            const std::array<Level, 5> &empty = side > 0 ? q.asks : q.bids;
            QCOMPARE(queue[0].price, limit * scale);
            QVERIFY(empty[0].price == 0 && empty[0].volume == 0);
            for (const Level &l : queue)
                QVERIFY(l.price >= q.limitDown && l.price <= q.limitUp);
        }
    }

    // other securities of the board keep within the same band, book included
    Engine e(ClockMode::Always);
    const QString prefix = code.left(5);
    int seen = 0;
    for (const Security &o : m_universe.all()) {
        if (!o.code.startsWith(prefix) || o.fixture != Fixture::None || ++seen > 20)
            continue;
        QCOMPARE(o.bandPercent, band);
        const Quote q = e.quote(o, at(kSaturday, 23, 0));
        QCOMPARE(q.limitUp / scale, (q.prevClose / scale * (100 + band) + 50) / 100);
        QVERIFY(q.low >= q.limitDown && q.high <= q.limitUp);
        for (const Level &l : q.bids)
            QVERIFY(l.price == 0 || (l.price >= q.limitDown && l.price <= q.limitUp));
        for (const Level &l : q.asks)
            QVERIFY(l.price == 0 || (l.price >= q.limitDown && l.price <= q.limitUp));
    }
    QVERIFY(seen > 1);
}

void TestMarketEngine::fundTick()
{
    // funds move on 0.001, stocks and indices on 0.01
    Engine e(ClockMode::Always);
    int offCent = 0;
    for (const Security &s : m_universe.all()) {
        if (s.fixture != Fixture::None)
            continue;
        const Quote q = e.quote(s, at(kSaturday, 20, 0));
        const QList<qint64> prices{q.prevClose, q.open,          q.price,        q.high,
                                   q.low,       q.bids[0].price, q.asks[0].price};
        if (s.kind == Kind::Fund) {
            offCent +=
                std::count_if(prices.begin(), prices.end(), [](qint64 p) { return p % 10 != 0; });
            QCOMPARE(q.asks[0].price - q.bids[0].price, 1);
            QCOMPARE(q.bids[0].price - q.bids[1].price, 1);
        } else {
            for (qint64 p : prices)
                QVERIFY2(p % 10 == 0, qPrintable(s.code));
        }
    }
    QVERIFY(offCent > 20);
}

void TestMarketEngine::fundsAndIndicesQuoted()
{
    const QList<QByteArray> lines = readFile(YANLAN_FUNDS_LIST).trimmed().split('\n');
    QVERIFY(lines.size() > 30);
    Engine e(ClockMode::Always);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines[i].split(',');
        const Security *s = m_universe.find(QString::fromLatin1(cols[0]));
        QVERIFY2(s, cols[0].constData());
        QCOMPARE(s->quoteName, QString::fromUtf8(cols[1]));
        QCOMPARE(s->isIndex(), cols[2] == "index");
        const Quote q = e.quote(*s, at(kSaturday, 20, 0));
        const double reference = cols[3].toDouble() * 1000;
        QVERIFY2(q.prevClose > reference * 0.5 && q.prevClose < reference * 1.8,
                 cols[0].constData());
        QVERIFY(q.volume > 0);
        QCOMPARE(q.bids[0].price == 0, s->isIndex()); // an index has no book
    }
}

void TestMarketEngine::minutesAgreeWithQuotes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("rows");
    const int always = int(ClockMode::Always), exchange = int(ClockMode::Exchange);
    QTest::newRow("always, evening") << always << at(kSaturday, 21, 7, 31) << "00:00"
                                     << "21:07" << 21 * 60 + 8;
    QTest::newRow("always, a minute's end") << always << at(kSaturday, 1, 0, 58) << "00:00"
                                            << "01:00" << 61;
    QTest::newRow("exchange, before the open") << exchange << at(kMonday, 9, 10) << "09:30"
                                               << "09:30" << 1;
    QTest::newRow("exchange, first snapshot") << exchange << at(kMonday, 9, 30) << "09:30"
                                              << "09:30" << 1;
    QTest::newRow("exchange, lunch") << exchange << at(kMonday, 12, 0) << "09:30"
                                     << "11:29" << 120;
    QTest::newRow("exchange, afternoon") << exchange << at(kMonday, 13, 0, 40) << "09:30"
                                         << "13:00" << 121;
    QTest::newRow("exchange, closed") << exchange << at(kMonday, 20, 0) << "09:30"
                                      << "14:59" << 240;
}

void TestMarketEngine::minutesAgreeWithQuotes()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, now);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, rows);
    Engine e{ClockMode(mode)};
    for (const char *code :
         {"sz000001", "sz300059", "sh510300", "sh000001", "sh600519", "sz000004"}) {
        const Security &s = security(code);
        const Quote q = e.quote(s, now);
        const MinuteSeries m = e.engine.minutes(s, e.engine.now());
        QCOMPARE(m.date, q.stamp.date());
        QCOMPARE(m.prevClose, q.prevClose);
        if (q.suspended) {
            QVERIFY(m.rows.empty());
            continue;
        }
        QCOMPARE(int(m.rows.size()), rows);
        QCOMPARE(e.engine.session().minuteLabel(m.rows.front().minute), first);
        QCOMPARE(e.engine.session().minuteLabel(m.rows.back().minute), last);
        qint64 volume = 0, turnover = 0;
        for (const MinuteRow &r : m.rows) {
            volume += r.volume;
            turnover += r.turnover;
            QVERIFY(r.price >= q.low && r.price <= q.high);
        }
        QCOMPARE(volume, q.volume);
        QCOMPARE(turnover, q.turnover);
        QCOMPARE(m.rows.back().price, q.price);
    }
}

void TestMarketEngine::turnoverFollowsEachStep()
{
    // snapshot to snapshot, what was added is the added volume traded at the new price:
    // the closed forms of whole minutes agree with the steps themselves
    Engine e(ClockMode::Exchange);
    for (const char *code : {"sz000001", "sh510300", "sz300059"}) {
        const Security &s = security(code);
        Quote before = e.quote(s, at(kMonday, 9, 30));
        std::int64_t high = std::max(before.open, before.price),
                     low = std::min(before.open, before.price);
        for (int step = 2; step <= 200; ++step) {
            const Quote q = e.quote(s, at(kMonday, 9, 30).addSecs((step - 1) * 3));
            QCOMPARE(q.turnover - before.turnover, (q.volume - before.volume) * q.price);
            high = std::max(high, q.price);
            low = std::min(low, q.price);
            QCOMPARE(q.high, high);
            QCOMPARE(q.low, low);
            QVERIFY(q.volume > before.volume);
            before = q;
        }
        // a fresh engine lands on the same figures without the steps in between
        Engine fresh(ClockMode::Exchange);
        QCOMPARE(figures(fresh.quote(s, at(kMonday, 9, 30).addSecs(199 * 3))), figures(before));
    }
}

QTEST_GUILESS_MAIN(TestMarketEngine)
#include "tst_market_engine.moc"
