#include "QuoteEngine.h"

#include "Auction.h"
#include "DailyWalk.h"
#include "Hash.h"

#include <QStringEncoder>
#include <algorithm>

namespace market {

namespace {

// The opening call auction of a stock or fund: six orders a side around the price the night
// has brought, buyers from two ticks above it down, sellers from two ticks below it up, in
// sizes of their own; the open is the price that trades the most, chosen by the exchange's rule.
std::int64_t auctionOpen(const Security &s, const DayPlan &p, std::int64_t target)
{
    AuctionBook book{{}, {}, p.prevClose, p.limitUp, p.limitDown};
    for (std::int64_t i = 0; i < 6; ++i) {
        const std::uint64_t r = hashOf(p.base, Salt::Auction, std::uint64_t(i));
        book.bids.push_back({target + 2 - i, 100 * (1 + std::int64_t(r % 50)) * (i + 1)});
        book.asks.push_back({target - 2 + i, 100 * (1 + std::int64_t((r >> 32) % 50)) * (i + 1)});
    }
    const AuctionResult r =
        callAuction(book, s.code.startsWith(QLatin1String("sh")) ? AuctionRule::Shanghai
                                                                 : AuctionRule::Shenzhen);
    return r.crossed ? r.price : target;
}

} // namespace

std::int64_t Quote::changeBasisPoints() const
{
    if (suspended || prevClose <= 0)
        return 0;
    const std::int64_t num = (price - prevClose) * 10000;
    return num >= 0 ? (num + prevClose / 2) / prevClose : -((-num + prevClose / 2) / prevClose);
}

std::uint64_t QuoteEngine::codeBase(const Security &s) const
{
    const std::optional<std::uint64_t> seed = m_session.seed();
    const std::uint64_t seedPart = seed ? mix(*seed ^ 0x5EEDULL) : 0x0123456789ABCDEFULL;
    return mix(seedPart ^ mix(codeHash(s.code)));
}

DailyWalk QuoteEngine::walk(const Security &s) const
{
    return DailyWalk(s, codeBase(s), {m_pins.codes.value(s.code, Pin::None), m_pins.fromDay},
                     EventSchedule(s, codeBase(s), m_session.daysPerYear()));
}

DayPlan QuoteEngine::plan(const Security &s, std::int64_t walkDay, const DayClose &day) const
{
    const std::uint64_t base = codeBase(s);
    DayPlan p;
    p.prevClose = day.prevClose;
    p.close = day.close;
    p.kind = day.kind;
    p.mark = day.mark;
    p.limitUp = limitUpFor(day.prevClose, s.bandPercent);
    p.limitDown = limitDownFor(day.prevClose, s.bandPercent);
    p.base = mix(base ^ mix(std::uint64_t(walkDay)));

    // the open: a small gap from the previous close (standard deviation 0.3 %), settled by the
    // opening call auction
    const std::uint64_t g = hashOf(base, Gap, std::uint64_t(walkDay));
    const std::int64_t sum = centredSum(g);
    p.open = std::clamp<std::int64_t>(
        day.prevClose + std::llround(double(day.prevClose) * 0.003 * double(sum) / 37837.0),
        p.limitDown, p.limitUp);
    if (!s.isIndex())
        p.open = auctionOpen(s, p, p.open);
    // a pinned security is sealed from the opening auction on; a suspended one does not trade
    if (day.kind == DayKind::PinnedUp || day.kind == DayKind::PinnedDown)
        p.open = day.close;
    else if (day.kind == DayKind::Suspended)
        p.open = day.prevClose;

    const std::int64_t liquidity = s.kind == Kind::Index
                                       ? 2000000 + draw(base, Liquidity, 0, 1000000)
                                   : s.kind == Kind::Fund ? 500 + draw(base, Liquidity, 0, 20000)
                                                          : 10 + draw(base, Liquidity, 0, 2000);
    p.lotsPerMinute =
        std::max<std::int64_t>(1, liquidity * (60 + draw(p.base, DayLiquidity, 0, 101)) / 100);
    return p;
}

QuoteEngine::LiveDay QuoteEngine::liveDay(const Security &s, const Moment &moment) const
{
    std::optional<std::pair<std::int64_t, std::int64_t>> known; // an earlier day and its close
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_live.constFind(&s);
        if (it != m_live.constEnd() && it->walkDay == moment.walkDay)
            return *it;
        if (it != m_live.constEnd() && it->path && it->walkDay < moment.walkDay)
            known = {it->walkDay, it->path->plan().close};
    }
    LiveDay day;
    day.walkDay = moment.walkDay;
    // the walk goes on from the day seen before, when there was one
    const DailyWalk w = walk(s);
    const DayClose today =
        (known ? w.daysAfter(known->first, known->second, moment.walkDay, moment.walkDay)
               : w.days(moment.walkDay, moment.walkDay))
            .front();
    day.path.emplace(s, plan(s, moment.walkDay, today), m_session.minutesPerDay());
    return day;
}

void QuoteEngine::keep(const Security &s, const LiveDay &day) const
{
    QMutexLocker lock(&m_mutex);
    LiveDay &kept = m_live[&s];
    if (kept.walkDay != day.walkDay || !kept.path || kept.progress.minutes < day.progress.minutes)
        kept = day;
}

Quote QuoteEngine::quote(const Security &s, const Moment &moment) const
{
    Quote q;
    q.stamp = moment.stamp;
    LiveDay day = liveDay(s, moment);
    const DayPlan &p = day.path->plan();
    const std::int64_t tick = s.tick;
    q.prevClose = p.prevClose * tick;
    q.limitUp = p.limitUp * tick;
    q.limitDown = p.limitDown * tick;
    q.mark = p.mark;
    if (p.kind == DayKind::Suspended) {
        q.suspended = true;
        return q;
    }

    const DayFigures f = day.path->at(moment.step, &day.progress);
    keep(s, day);
    q.open = f.open * tick;
    q.price = f.price * tick;
    q.high = f.high * tick;
    q.low = f.low * tick;
    q.volume = f.volume;
    q.turnover = f.turnover;
    if (s.isIndex())
        return q; // an index has no order book

    // Five levels a side on consecutive ticks from the path's level. At limit-up nobody sells
    // below the limit and nobody may sell above it, so the ask side is empty; at limit-down the
    // bid side is. The queue at a sealed limit is long.
    const std::uint64_t key = std::uint64_t(moment.step) * 10;
    const bool atUp = f.level >= p.limitUp;
    const bool atDown = !atUp && f.level <= p.limitDown;
    const std::int64_t bid1 = f.level;
    const std::int64_t ask1 = atDown ? p.limitDown : bid1 + 1;
    const auto levelVolume = [&](int side, int i, bool queueAtLimit) {
        const std::uint64_t k = key + std::uint64_t(side * 5 + i);
        std::int64_t lots = 1 + draw(p.base, BookVolume, k, 600);
        if (queueAtLimit && i == 0)
            lots *= 40;
        std::int64_t shares = lots * 100;
        if (draw(p.base, BookOddLot, k, 7) == 0)
            shares += 1 + draw(p.base, BookOddLot, k + (1ULL << 40), 99);
        return shares;
    };
    for (int i = 0; i < 5; ++i) {
        const std::int64_t bp = bid1 - i;
        if (!atDown && bp >= p.limitDown)
            q.bids[size_t(i)] = {bp * tick, levelVolume(0, i, atUp)};
        const std::int64_t ap = ask1 + i;
        if (!atUp && ap <= p.limitUp)
            q.asks[size_t(i)] = {ap * tick, levelVolume(1, i, atDown)};
    }
    return q;
}

std::vector<DayBar> QuoteEngine::dailyBars(const Security &s, const Moment &moment, int days) const
{
    if (days <= 0)
        return {};
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_history.constFind(&s);
        if (it != m_history.constEnd() && it->walkDay == moment.walkDay &&
            it->date == moment.date && it->bars.size() >= size_t(days))
            return std::vector<DayBar>(it->bars.end() - days, it->bars.end());
    }
    const std::int64_t first = moment.walkDay - days;
    const std::vector<DayClose> closes = walk(s).days(first, moment.walkDay - 1);
    std::vector<DayBar> bars;
    bars.reserve(size_t(days));
    const std::int64_t tick = s.tick;
    for (int i = 0; i < days; ++i) {
        const std::int64_t day = first + i;
        const DayClose &c = closes[size_t(i)];
        const QDate date = m_session.dateOf(day, moment);
        if (c.kind == DayKind::Suspended) { // nothing traded: the previous close stands
            const std::int64_t price = c.prevClose * tick;
            bars.push_back({date, price, price, price, price, 0, 0, c.factor});
            continue;
        }
        const DayFigures f =
            DayPath(s, plan(s, day, c), m_session.minutesPerDay()).at(m_session.stepsPerDay());
        bars.push_back({date, f.open * tick, f.high * tick, f.low * tick, f.price * tick, f.volume,
                        f.turnover, c.factor});
    }
    QMutexLocker lock(&m_mutex);
    if (m_history.size() >= 512) // a bound on the memory kept, far above what a person opens
        m_history.clear();
    History &kept = m_history[&s];
    if (kept.walkDay != moment.walkDay || kept.date != moment.date ||
        kept.bars.size() < bars.size())
        kept = {moment.walkDay, moment.date, bars};
    return bars;
}

MinuteSeries QuoteEngine::minutes(const Security &s, const Moment &moment) const
{
    MinuteSeries series;
    series.date = moment.date;
    const LiveDay day = liveDay(s, moment);
    series.prevClose = day.path->plan().prevClose * s.tick;
    if (day.path->plan().kind == DayKind::Suspended)
        return series;
    day.path->at(moment.step, nullptr, &series.rows);
    for (MinuteRow &row : series.rows)
        row.price *= s.tick;
    return series;
}

std::vector<EventRecord> QuoteEngine::events(const Security &s, const Moment &moment,
                                             int days) const
{
    const DailyWalk w = walk(s);
    const std::int64_t first = moment.walkDay - days + 1;
    const std::vector<CorporateEvent> found =
        w.events().exBetween(first, moment.walkDay + EventNoticeDays);
    std::vector<EventRecord> out;
    if (found.empty())
        return out;
    // the closes from the first ex-date to today, for the prices of the events that have come
    const std::int64_t from = found.front().exDay;
    const std::vector<DayClose> closes =
        from <= moment.walkDay ? w.days(from, moment.walkDay) : std::vector<DayClose>{};
    for (const CorporateEvent &e : found) {
        EventRecord r;
        r.event = e;
        r.recordDate = m_session.dateOf(e.recordDay, moment);
        r.exDate = m_session.dateOf(e.exDay, moment);
        r.payDate = m_session.dateOf(e.payDay, moment);
        r.listingDate = m_session.dateOf(e.listingDay, moment);
        if (e.exDay <= moment.walkDay) {
            const DayClose &c = closes[size_t(e.exDay - from)];
            r.settled = true;
            r.lastClose = c.lastClose * s.tick;
            r.reference = c.prevClose * s.tick;
        }
        out.push_back(r);
    }
    return out;
}

QString priceText(std::int64_t thousandths)
{
    return QString::asprintf("%lld.%03lld", static_cast<long long>(thousandths / 1000),
                             static_cast<long long>(thousandths % 1000));
}

QString quoteFields(const Security &s, const Quote &q)
{
    QStringList f;
    f.reserve(33);
    f << QLatin1String(exMarkText(q.mark)) + s.quoteName << priceText(q.open)
      << priceText(q.prevClose) << priceText(q.price) << priceText(q.high) << priceText(q.low)
      << priceText(q.bids[0].price) << priceText(q.asks[0].price) << QString::number(q.volume)
      << priceText(q.turnover);
    for (const Level &l : q.bids)
        f << QString::number(l.volume) << priceText(l.price);
    for (const Level &l : q.asks)
        f << QString::number(l.volume) << priceText(l.price);
    f << q.stamp.toString(QStringLiteral("yyyy-MM-dd"))
      << q.stamp.toString(QStringLiteral("HH:mm:ss"))
      << (q.suspended ? QStringLiteral("03") : QStringLiteral("00"));
    return f.join(QLatin1Char(','));
}

QByteArray quoteLine(const QString &askedCode, const QString &fields)
{
    QStringEncoder gbk("GBK");
    return gbk(QStringLiteral("var hq_str_%1=\"%2\";\n").arg(askedCode, fields));
}

} // namespace market
