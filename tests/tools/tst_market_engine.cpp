// The simulated market's engine, driven through its own clock: when it trades, how one day
// follows another, how often and how a day ends at a limit, the bid-ask bounce, pinned
// securities, and its history against its quotes.

#include "DailyWalk.h"
#include "Hash.h"
#include "MarketClock.h"
#include "QuoteEngine.h"
#include "Session.h"
#include "Universe.h"
#include "common/TradingCalendar.h"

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
    Engine(ClockMode mode, std::optional<std::uint64_t> seed = std::nullopt, Pins pins = {})
        : engine(Session(mode, seed), clock, std::move(pins))
    {
    }
    Quote quote(const Security &s, const QDateTime &t)
    {
        clock.set(t);
        return engine.quote(s, engine.now());
    }
};

// The previous close a day's quote `q` should open with after the close before: that close, or
// on an ex-date (the name carries its mark) the reference price of the day's event.
std::int64_t openingFrom(Engine &e, const Security &s, std::int64_t close, const Quote &q)
{
    if (q.mark == ExMark::None)
        return close;
    const QDateTime stamp = q.stamp;
    e.clock.set(stamp);
    for (const EventRecord &r : e.engine.events(s, e.engine.now(), 1)) {
        if (r.exDate == stamp.date())
            return exReferencePrice(close, r.event.entitlement, s.tick);
    }
    return -1; // a mark without an event
}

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
    void everyCodeOpensFromItsClose_data();
    void everyCodeOpensFromItsClose();
    void closesKeepWithinLimits();
    void limitDaysOverFixedSeed();
    void lastPriceBounces();
    void pins_data();
    void pins();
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
    // 国庆节 2026: closed from Thursday 1 October to Wednesday 7 October
    QTest::newRow("exchange: a holiday shows the last trading day")
        << exchange << at(QDate(2026, 10, 5), 10, 0) << QDate(2026, 9, 30) << 4800 << QTime(15, 0);
    QTest::newRow("exchange: a weekend made a working day stays closed")
        << exchange << at(QDate(2026, 10, 10), 10, 0) << QDate(2026, 10, 9) << 4800 << QTime(15, 0);
    QTest::newRow("always: a holiday trades")
        << always << at(QDate(2026, 10, 5), 10, 0) << QDate(2026, 10, 5) << 12001 << QTime(10, 0);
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
    const Quote monday = e.quote(s, at(kMonday, 9, 0));
    QCOMPARE(monday.prevClose, openingFrom(e, s, e.quote(s, at(kFriday, 15, 0)).price, monday));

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
    QTest::addColumn<QDate>("today");
    for (const char *code : {"sz000001", "sz300059", "sh688111", "sh510300", "sh000300"}) {
        QTest::addRow("always %s", code) << int(ClockMode::Always) << code << kMonday.addDays(1);
        QTest::addRow("exchange %s", code)
            << int(ClockMode::Exchange) << code << kMonday.addDays(1);
    }
    // nine trading days back from 13 October 2026 reach over 国庆节 and 中秋节
    QTest::addRow("exchange over holidays")
        << int(ClockMode::Exchange) << "sh600000" << QDate(2026, 10, 13);
}

void TestMarketEngine::daysFollowEachOther()
{
    QFETCH(int, mode);
    QFETCH(QString, code);
    QFETCH(QDate, today);
    const Security &s = *m_universe.find(code);
    Engine e{ClockMode(mode)};
    const bool exchange = ClockMode(mode) == ClockMode::Exchange;
    const QTime lastSnapshot = exchange ? QTime(15, 30) : QTime(23, 59, 58);

    // the bars a later day serves are the days as they closed, live
    e.clock.set(at(today, 10, 0));
    const std::vector<DayBar> bars = e.engine.dailyBars(s, e.engine.now(), 9);
    QCOMPARE(bars.size(), size_t(9));
    const auto nextDay = [exchange](const QDate &d) {
        return exchange ? yanlan::TradingCalendar::nextTradingDay(d) : d.addDays(1);
    };
    QCOMPARE(nextDay(bars.back().day), today);
    for (size_t i = 1; i < bars.size(); ++i)
        QCOMPARE(bars[i].day, nextDay(bars[i - 1].day));
    const Quote todays = e.quote(s, at(today, 10, 0));
    QCOMPARE(todays.prevClose, openingFrom(e, s, bars.back().close, todays));

    for (size_t i = 0; i < bars.size(); ++i) {
        const DayBar &b = bars[i];
        const Quote closing = e.quote(s, QDateTime(b.day, lastSnapshot));
        const QDate next = i + 1 < bars.size() ? bars[i + 1].day : today;
        const Quote morning = e.quote(s, at(next, 0, 0, 1));
        // a position keeps its value overnight: the next day opens from this close (less what
        // an ex-date pays out)
        QCOMPARE(morning.prevClose, openingFrom(e, s, closing.price, morning));
        const QList<qint64> live{closing.open,  closing.high,   closing.low,
                                 closing.price, closing.volume, closing.turnover};
        const QList<qint64> served{b.open, b.high, b.low, b.close, b.volume, b.turnover};
        QCOMPARE(served, live);
        QVERIFY(b.low <= std::min(b.open, b.close) && std::max(b.open, b.close) <= b.high);
        QVERIFY(b.volume > 0 && b.turnover > 0);
    }
}

void TestMarketEngine::everyCodeOpensFromItsClose_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QDate>>("days"); // trading days that follow each other
    QTest::newRow("always") << int(ClockMode::Always)
                            << QList<QDate>{kFriday, kSaturday, kSaturday.addDays(1), kMonday};
    // over a weekend, over 国庆节, and from one weekday to the next
    QTest::newRow("exchange") << int(ClockMode::Exchange)
                              << QList<QDate>{QDate(2026, 9, 30), QDate(2026, 10, 8),
                                              QDate(2026, 10, 9), QDate(2026, 10, 12),
                                              QDate(2026, 10, 13)};
}

void TestMarketEngine::everyCodeOpensFromItsClose()
{
    // every security, day after day: the last price of a day is the next day's previous close,
    // so a holding shows no profit or loss overnight that the market did not make
    QFETCH(int, mode);
    QFETCH(QList<QDate>, days);
    Engine e{ClockMode(mode)};
    const QTime last = ClockMode(mode) == ClockMode::Exchange ? QTime(16, 0) : QTime(23, 59, 59);
    int changes = 0;
    for (const Security &s : m_universe.all()) {
        std::int64_t close = e.quote(s, QDateTime(days.first(), last)).price;
        for (qsizetype i = 1; i < days.size(); ++i) {
            const Quote morning = e.quote(s, at(days[i], 9, 0));
            QVERIFY2(morning.prevClose == openingFrom(e, s, close, morning),
                     qPrintable(QStringLiteral("%1 on %2: previous close %3, close before %4")
                                    .arg(s.code, days[i].toString(Qt::ISODate))
                                    .arg(morning.prevClose)
                                    .arg(close)));
            close = e.quote(s, QDateTime(days[i], last)).price;
            ++changes;
        }
    }
    QCOMPARE(changes, int(m_universe.all().size() * size_t(days.size() - 1)));
}

void TestMarketEngine::closesKeepWithinLimits()
{
    // every security over a thousand days: each close within the limits of the close before,
    // and prices that wander instead of standing still
    qint64 wanderers = 0, securities = 0;
    for (const Security &s : m_universe.all()) {
        const std::vector<DayClose> days = DailyWalk(s, codeHash(s.code)).days(9000, 10000);
        for (size_t i = 0; i < days.size(); ++i) {
            const DayClose &d = days[i];
            QVERIFY2(d.close >= limitDownFor(d.prevClose, s.bandPercent) &&
                         d.close <= limitUpFor(d.prevClose, s.bandPercent) && d.close > 0,
                     qPrintable(s.code));
            if (i > 0)
                QCOMPARE(d.prevClose, days[i - 1].close);
        }
        const auto [lo, hi] = std::minmax_element(
            days.begin(), days.begin() + 120, // about half a year
            [](const DayClose &a, const DayClose &b) { return a.close < b.close; });
        wanderers += double(hi->close) / double(lo->close) > 1.08;
        ++securities;
    }
    QVERIFY2(wanderers > securities * 3 / 4,
             qPrintable(QStringLiteral("%1 of %2").arg(wanderers).arg(securities)));
}

void TestMarketEngine::limitDaysOverFixedSeed()
{
    // a fixed seed, a hundred stocks spread over the list, a thousand days each
    const std::uint64_t seed = 42;
    std::vector<const Security *> sample;
    std::vector<const Security *> stocks;
    for (const Security &s : m_universe.all()) {
        if (s.kind == Kind::Stock)
            stocks.push_back(&s);
    }
    for (size_t i = 0; i < 100; ++i)
        sample.push_back(stocks[i * stocks.size() / 100]);

    Engine e(ClockMode::Exchange, seed);
    e.clock.set(at(kMonday, 10, 0));
    qint64 stockDays = 0, ups = 0, downs = 0, sealed = 0, reopened = 0, fellBack = 0;
    for (const Security *s : sample) {
        const std::vector<DayBar> bars = e.engine.dailyBars(*s, e.engine.now(), 1000);
        QCOMPARE(bars.size(), size_t(1000));
        for (size_t i = 1; i < bars.size(); ++i) {
            // on an ex-date the limits come from the reference price: the close before over the
            // factor's step
            const std::int64_t prev = std::llround(double(bars[i - 1].close / s->tick) *
                                                   bars[i - 1].factor / bars[i].factor);
            const std::int64_t close = bars[i].close / s->tick;
            const std::int64_t up = limitUpFor(prev, s->bandPercent);
            const std::int64_t down = limitDownFor(prev, s->bandPercent);
            QVERIFY2(close >= down && close <= up, qPrintable(s->code));
            const std::int64_t high = bars[i].high / s->tick, low = bars[i].low / s->tick;
            ++stockDays;
            ups += close == up;
            downs += close == down;
            // reached a limit in the session and closed away from it: 炸板
            fellBack += (high == up && close < up) || (low == down && close > down);
        }
    }
    const double share = double(ups + downs) / double(stockDays);
    qInfo("limit closes: %lld up, %lld down of %lld stock-days (%.2f %%); %lld reached a limit "
          "and fell back",
          static_cast<long long>(ups), static_cast<long long>(downs),
          static_cast<long long>(stockDays), share * 100, static_cast<long long>(fellBack));
    QVERIFY2(share >= 0.01 && share <= 0.06, qPrintable(QString::number(share * 100)));
    QVERIFY(ups > 0 && downs > 0);
    QVERIFY(fellBack > 0);

    // how limit days spend their sessions, live on the exchange's hours: sealed to the close
    // (nothing offered at 涨停, nothing bid at 跌停), some after the seal broke for a while
    Engine live(ClockMode::Exchange);
    live.clock.set(at(kMonday, 10, 0));
    for (size_t k = 0; k < 20; ++k) {
        const Security &s = *sample[k];
        const std::vector<DayBar> bars = live.engine.dailyBars(s, live.engine.now(), 250);
        for (size_t i = 1; i < bars.size(); ++i) {
            const std::int64_t prev = bars[i - 1].close;
            const Quote closing = live.quote(s, QDateTime(bars[i].day, QTime(15, 30)));
            QCOMPARE(closing.prevClose, openingFrom(live, s, prev, closing));
            const bool up = closing.price == closing.limitUp;
            if (!up && closing.price != closing.limitDown)
                continue;
            const std::array<Level, 5> &empty = up ? closing.asks : closing.bids;
            const std::array<Level, 5> &queue = up ? closing.bids : closing.asks;
            QVERIFY(empty[0].price == 0 && empty[0].volume == 0);
            QCOMPARE(queue[0].price, closing.price);
            // the minutes: at the limit from some minute on, or at it, away, and at it again
            const MinuteSeries m = live.engine.minutes(s, live.engine.now());
            bool reached = false, left = false;
            for (const MinuteRow &r : m.rows) {
                reached = reached || r.price == closing.price;
                left = left || (reached && r.price != closing.price);
            }
            QVERIFY(reached);
            ++(left ? reopened : sealed);
        }
    }
    qInfo("limit closes live: %lld sealed to the close, %lld opened and sealed again",
          static_cast<long long>(sealed), static_cast<long long>(reopened));
    QVERIFY(sealed > 0);
    QVERIFY(reopened > 0);
}

void TestMarketEngine::lastPriceBounces()
{
    // around the clock, twenty well-known shares over four snapshots (under ten seconds): at
    // least half of them print a new last price, at any time of day; the book and the volume
    // move with every snapshot
    const char *const codes[] = {"sh600000", "sz000001", "sh601318", "sh600036", "sz000002",
                                 "sh601398", "sh600519", "sz000858", "sh601288", "sh600030",
                                 "sz000333", "sh600276", "sz300750", "sh601166", "sh600887",
                                 "sz002594", "sh601988", "sh600900", "sz000651", "sh601857"};
    Engine e(ClockMode::Always);
    for (const QDateTime &start : {at(kSaturday, 0, 30), at(kSaturday, 9, 41, 3),
                                   at(kSaturday, 14, 2, 6), at(kSaturday, 23, 15, 9)}) {
        int moved = 0;
        for (const char *code : codes) {
            const Security &s = security(code);
            Quote before = e.quote(s, start);
            bool changed = false;
            for (int k = 1; k <= 3; ++k) {
                const Quote q = e.quote(s, start.addSecs(3 * k));
                changed = changed || q.price != before.price;
                QVERIFY(q.volume > before.volume);
                QVERIFY2(figures(q).mid(8) != figures(before).mid(8), code); // the book
                QVERIFY(q.price == q.bids[0].price || q.price == q.asks[0].price);
                before = q;
            }
            moved += changed;
        }
        QVERIFY2(moved >= 10,
                 qPrintable(
                     QStringLiteral("%1 of 20 at %2").arg(moved).arg(start.toString(Qt::ISODate))));
    }
}

void TestMarketEngine::pins_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("pin");
    QTest::addColumn<int>("band");
    QTest::newRow("main board up") << "sh600000" << int(Pin::LimitUp) << 10;
    QTest::newRow("main board down") << "sz000002" << int(Pin::LimitDown) << 10;
    QTest::newRow("ChiNext up") << "sz300059" << int(Pin::LimitUp) << 20;
    QTest::newRow("STAR down") << "sh688111" << int(Pin::LimitDown) << 20;
    QTest::newRow("fund up") << "sh510300" << int(Pin::LimitUp) << 10;
    QTest::newRow("suspended") << "sz000001" << int(Pin::Suspended) << 10;
}

void TestMarketEngine::pins()
{
    QFETCH(QString, code);
    QFETCH(int, pin);
    QFETCH(int, band);
    const Security &s = *m_universe.find(code);
    QCOMPARE(s.bandPercent, band);
    const qint64 tick = s.tick; // limits round to the security's tick
    for (const ClockMode mode : {ClockMode::Always, ClockMode::Exchange}) {
        // pinned from Monday on: the days before follow the walk
        const std::int64_t monday = Session(mode, std::nullopt).at(at(kMonday, 10, 0)).walkDay;
        Engine e(mode, std::nullopt, Pins{{{code, Pin(pin)}}, monday});
        Engine plain(mode);
        const QDate before = mode == ClockMode::Always ? kMonday.addDays(-1) : kFriday;
        QCOMPARE(e.quote(s, QDateTime(before, QTime(14, 0))).price,
                 plain.quote(s, QDateTime(before, QTime(14, 0))).price);
        std::int64_t close = e.quote(s, QDateTime(before, QTime(23, 59, 59))).price;
        for (const QDate &day : {kMonday, kMonday.addDays(1), kMonday.addDays(2)}) {
            for (const QTime &t : {QTime(9, 0), QTime(10, 17, 31), QTime(23, 59, 59)}) {
                const Quote q = e.quote(s, QDateTime(day, t));
                // the day before's last price, pinned or not
                QCOMPARE(q.prevClose, openingFrom(e, s, close, q));
                if (Pin(pin) == Pin::Suspended) {
                    QVERIFY(q.suspended);
                    QVERIFY(q.price == 0 && q.volume == 0 && q.bids[0].volume == 0 &&
                            q.asks[0].volume == 0);
                    continue;
                }
                const bool up = Pin(pin) == Pin::LimitUp;
                const qint64 prev = q.prevClose / tick;
                const qint64 limit =
                    (up ? (prev * (100 + band) + 50) / 100 : (prev * (100 - band) + 50) / 100) *
                    tick;
                QCOMPARE(q.price, limit);
                QCOMPARE(q.open, limit);
                QCOMPARE(up ? q.limitUp : q.limitDown, limit);
                // the queue waits at the limit, the other side is empty
                QCOMPARE((up ? q.bids : q.asks)[0].price, limit);
                QVERIFY((up ? q.asks : q.bids)[0].price == 0);
            }
            const Quote last = e.quote(s, QDateTime(day, QTime(23, 59, 59)));
            close = Pin(pin) == Pin::Suspended ? last.prevClose : last.price;
        }
        // the pinned days are in the history as they were quoted
        e.clock.set(at(kMonday.addDays(3), 10, 0));
        const std::vector<DayBar> bars = e.engine.dailyBars(s, e.engine.now(), 5);
        QCOMPARE(bars.back().close, close);
        QCOMPARE(bars.back().volume == 0, Pin(pin) == Pin::Suspended);
    }
}

void TestMarketEngine::fundTick()
{
    // funds move on 0.001, stocks and indices on 0.01
    Engine e(ClockMode::Always);
    int offCent = 0;
    for (const Security &s : m_universe.all()) {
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
    // one security sealed at limit-up, one suspended, from the day before on
    const std::int64_t today = Session(ClockMode(mode), std::nullopt).at(now).walkDay;
    Engine e{ClockMode(mode), std::nullopt,
             Pins{{{QStringLiteral("sh603000"), Pin::LimitUp},
                   {QStringLiteral("sz000004"), Pin::Suspended}},
                  today - 1}};
    for (const char *code :
         {"sz000001", "sz300059", "sh510300", "sh000001", "sh603000", "sz000004"}) {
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
