#include "DayPath.h"

#include "Hash.h"
#include "Session.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace market {

namespace {

constexpr int kSteps = Session::StepsPerMinute;

// the walk's move in a minute, in units: −2..2
int stepOf(std::uint64_t draw)
{
    return int(draw % 5) - 2;
}

std::uint64_t minuteDraw(std::uint64_t base, int m)
{
    return hashOf(base, Salt::Minute, std::uint64_t(m));
}

} // namespace

DayPath::DayPath(const Security &s, const DayPlan &plan, int minutesPerDay)
    : m_security(&s), m_plan(plan), m_minutes(minutesPerDay)
{
    // half-way through the day the bend of the walk has a spread of about 0.6 % of the price
    // (0.9 % on the 20 % boards), whatever the length of the session
    const double spread = s.bandPercent > 10 ? 0.009 : 0.006;
    m_unit = double(plan.prevClose) * spread / std::sqrt(double(minutesPerDay) / 2.0);
    m_excursion = std::max<std::int64_t>(1, std::llround(m_unit));
    script();

    // what the walk has moved before and within each segment
    std::int64_t walked = 0;
    size_t i = 0;
    for (int m = 0; m <= m_minutes && i < m_segments.size(); ++m) {
        if (m > 0)
            walked += stepOf(minuteDraw(plan.base, m));
        while (i < m_segments.size() && m_segments[i].to == m) {
            m_segments[i].walkTotal = walked - m_segments[i].walkedBefore;
            if (++i < m_segments.size())
                m_segments[i].walkedBefore = walked;
        }
    }
}

void DayPath::addSegment(int to, std::int64_t b, bool sealed, std::int64_t sag)
{
    Segment s;
    s.from = m_segments.empty() ? 0 : m_segments.back().to;
    s.a = m_segments.empty() ? m_plan.open : m_segments.back().b;
    if (to <= s.from)
        return;
    s.to = to;
    s.b = b;
    s.sealed = sealed;
    s.sag = sag;
    m_segments.push_back(s);
}

// The day's fixed points. A limit day reaches its limit at some minute and stays sealed there
// to the close, or (four days in ten) the seal breaks for a while and the limit is reached
// again; a day that touches a limit stays sealed for a while and then falls back to its close.
void DayPath::script()
{
    const int all = m_minutes;
    const std::uint64_t h = hashOf(m_plan.base, Script, 0);
    // a share of the session between lo % and hi %, from the hash's bits at `shift`
    const auto part = [all, h](int lo, int hi, int shift) {
        return std::max(1, all * (lo + int((h >> shift) % std::uint64_t(hi - lo + 1))) / 100);
    };
    const DayKind k = m_plan.kind;
    const bool up = k == DayKind::LimitUp || k == DayKind::TouchedUp || k == DayKind::PinnedUp;
    const std::int64_t limit = up ? m_plan.limitUp : m_plan.limitDown;
    switch (k) {
    case DayKind::PinnedUp:
    case DayKind::PinnedDown:
    case DayKind::Suspended: addSegment(all, m_plan.open, true); break;
    case DayKind::LimitUp:
    case DayKind::LimitDown: {
        const int reached = part(5, 85, 0);
        addSegment(reached, limit, false);
        const int opens = reached + part(3, 15, 16), again = opens + part(5, 20, 24);
        if ((h >> 8) % 10 < 4 && again < all) {
            addSegment(opens, limit, true);
            const std::int64_t depth = m_plan.prevClose * (2 + std::int64_t((h >> 32) % 5)) / 100;
            addSegment(again, limit, false, up ? depth : -depth);
        }
        addSegment(all, limit, true);
        break;
    }
    case DayKind::TouchedUp:
    case DayKind::TouchedDown: {
        const int reached = part(5, 60, 0);
        addSegment(reached, limit, false);
        addSegment(std::min(all - 1, reached + part(2, 15, 16)), limit, true);
        addSegment(all, m_plan.close, false);
        break;
    }
    case DayKind::Normal: addSegment(all, m_plan.close, false); break;
    }
}

std::int64_t DayPath::clampToLimits(std::int64_t p) const
{
    return std::clamp(p, m_plan.limitDown, m_plan.limitUp);
}

std::int64_t DayPath::money(std::int64_t shareTicks) const
{
    if (!m_security->isIndex())
        return shareTicks * m_security->tick;
    // an index trades in points: its turnover is valued at a notional 12.00 yuan a share at
    // the reference level, moving with the index
    const std::int64_t referenceTicks =
        std::max<std::int64_t>(1, m_security->reference / m_security->tick);
    return std::int64_t(__int128(shareTicks) * 1200 / referenceTicks) * 10;
}

const DayPath::Segment &DayPath::segmentOf(int m) const
{
    for (const Segment &s : m_segments) {
        if (m <= s.to)
            return s;
    }
    return m_segments.back();
}

std::int64_t DayPath::levelAt(const Segment &s, int m, std::int64_t walked) const
{
    if (s.sealed)
        return s.a;
    if (m >= s.to)
        return s.b;
    const double share = double(m - s.from) / double(s.to - s.from);
    const double bent = double(walked - s.walkedBefore) - double(s.walkTotal) * share;
    const double sag = double(s.sag) * 4.0 * share * (1.0 - share);
    return clampToLimits(s.a + std::llround(double(s.b - s.a) * share + bent * m_unit - sag));
}

DayPath::Minute DayPath::minute(int m, std::int64_t from, std::int64_t walked) const
{
    const std::uint64_t r = minuteDraw(m_plan.base, m);
    const Segment &s = segmentOf(m);
    Minute out;
    out.from = from;
    out.to = levelAt(s, m, walked);
    static constexpr int excursions[8] = {0, 0, 0, 1, 1, 1, 2, 3};
    const std::int64_t e = s.sealed ? 0 : excursions[(r >> 32) & 7] * m_excursion;
    out.turn =
        clampToLimits((r >> 35) & 1 ? std::max(from, out.to) + e : std::min(from, out.to) - e);

    const std::int64_t factor = 50 + std::int64_t((r >> 8) % 101);
    const std::int64_t lots = std::max<std::int64_t>(1, m_plan.lotsPerMinute * factor * 240 /
                                                            (std::int64_t{100} * m_minutes));
    out.volume = lots * 100;
    if (!m_security->isIndex() && (r >> 16) % 23 == 0)
        out.volume += 1 + std::int64_t((r >> 24) % 99);
    out.asks = std::uint32_t(hashOf(m_plan.base, Bounce, std::uint64_t(m)));
    return out;
}

// A step's trade: at the bid (the level) or at the ask one tick above it. At a limit the
// market is sealed and trades at the limit; a tick below the limit-up price it trades at the
// bid, so that a price at the limit always means a sealed limit; the session's last trade is
// at the close.
bool DayPath::bounces(std::int64_t level) const
{
    return !m_security->isIndex() && level > m_plan.limitDown && level + 1 < m_plan.limitUp;
}

std::int64_t DayPath::tradePrice(std::int64_t level, const Minute &mm, int m, int j) const
{
    if (!bounces(level) || (m == m_minutes && j == kSteps))
        return level;
    return level + ((mm.asks >> j) & 1);
}

// The level at step j (1..20) of a minute: the minute's start for six steps, its turning point
// for seven, its end for the last seven.
std::int64_t DayPath::levelOf(const Minute &mm, int j)
{
    return j < kTurnStep ? mm.from : j < kEndStep ? mm.turn : mm.to;
}

// The first `steps` steps of minute m, added to `into` and to its row of `rows`.
void DayPath::trade(int m, const Minute &mm, int steps, DayFigures &into,
                    std::vector<MinuteRow> *rows) const
{
    const std::int64_t each = mm.volume / kSteps, rest = mm.volume - each * kSteps;
    std::int64_t shares = 0, shareTicks = 0, price = into.price;
    if (steps == kSteps) {
        // a whole minute: three levels, each with the steps that trade at its ask
        static constexpr std::uint32_t runs[3] = {
            ((1u << kTurnStep) - 1) & ~1u, ((1u << kEndStep) - 1) & ~((1u << kTurnStep) - 1),
            ((1u << (kSteps + 1)) - 1) & ~((1u << kEndStep) - 1)};
        const std::int64_t levels[3] = {mm.from, mm.turn, mm.to};
        std::int64_t sum = 0;
        for (int r = 0; r < 3; ++r) {
            std::uint32_t asks = mm.asks & runs[r];
            if (!bounces(levels[r]))
                asks = 0;
            if (r == 2 && m == m_minutes) // the session's last trade is at the close
                asks &= ~(1u << kSteps);
            const int steps = std::popcount(runs[r]);
            sum += steps * levels[r] + std::popcount(asks);
            into.high = std::max(into.high, levels[r] + (asks ? 1 : 0));
            into.low = std::min(into.low, levels[r] + (asks == runs[r] ? 1 : 0));
        }
        price = tradePrice(mm.to, mm, m, kSteps);
        shares = mm.volume;
        shareTicks = each * sum + rest * price;
    } else {
        for (int j = 1; j <= steps; ++j) {
            price = tradePrice(levelOf(mm, j), mm, m, j);
            const std::int64_t volume = each + (j == kSteps ? rest : 0);
            shares += volume;
            shareTicks += volume * price;
            into.high = std::max(into.high, price);
            into.low = std::min(into.low, price);
        }
    }
    const std::int64_t turnover = money(shareTicks);
    into.volume += shares;
    into.turnover += turnover;
    into.price = price;
    into.level = levelOf(mm, steps);
    if (!rows)
        return;
    if (m == 1 && !rows->empty()) { // joins the auction's row
        MinuteRow &first = rows->back();
        first.price = price;
        first.volume += shares;
        first.turnover += turnover;
    } else {
        rows->push_back({m, price, shares, turnover});
    }
}

DayPath::Progress DayPath::afterAuction(std::vector<MinuteRow> *rows) const
{
    // the opening auction: about two minutes' worth of a 240-minute session at the open
    const std::uint64_t r0 = minuteDraw(m_plan.base, 0);
    std::int64_t auction = m_plan.lotsPerMinute * 2 * (50 + std::int64_t(r0 % 101)) / 100 * 100;
    if (!m_security->isIndex() && (r0 >> 16) % 7 == 0)
        auction += 1 + std::int64_t((r0 >> 24) % 99);
    auction = std::max<std::int64_t>(100, auction);
    Progress p;
    p.minutes = 0;
    DayFigures &f = p.figures;
    f.open = f.price = f.high = f.low = f.level = m_plan.open;
    f.volume = auction;
    f.turnover = money(auction * m_plan.open);
    if (rows) // the auction's trades count in the first minute
        rows->push_back({1, m_plan.open, f.volume, f.turnover});
    return p;
}

DayFigures DayPath::at(int step, Progress *progress, std::vector<MinuteRow> *rows) const
{
    step = std::clamp(step, 0, m_minutes * kSteps);
    const int full = step / kSteps, partial = step % kSteps;
    Progress local;
    Progress &p = progress ? *progress : local;
    if (rows || p.minutes < 0 || p.minutes > full)
        p = afterAuction(rows);

    DayFigures &f = p.figures;
    for (int m = p.minutes + 1; m <= full; ++m) {
        p.walked += stepOf(minuteDraw(m_plan.base, m));
        trade(m, minute(m, f.level, p.walked), kSteps, f, rows);
    }
    p.minutes = full;
    if (partial == 0)
        return f;

    // the minute under way, step by step
    DayFigures now = f;
    const int m = full + 1;
    trade(m, minute(m, f.level, p.walked + stepOf(minuteDraw(m_plan.base, m))), partial, now, rows);
    return now;
}

} // namespace market
