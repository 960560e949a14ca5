#include "DailyWalk.h"

#include "Hash.h"

#include <algorithm>
#include <cmath>

namespace market {

namespace {

constexpr double kPull = 0.004; // share of the distance from the reference made up in a day
// beyond these ratios to the reference a move further away turns back
constexpr double kHighest = 1.55, kLowest = 0.65;

} // namespace

std::int64_t limitUpFor(std::int64_t prevClose, int bandPercent)
{
    return (prevClose * (100 + bandPercent) + 50) / 100;
}

std::int64_t limitDownFor(std::int64_t prevClose, int bandPercent)
{
    return (prevClose * (100 - bandPercent) + 50) / 100;
}

DailyWalk::DailyWalk(const Security &s, std::uint64_t codeBase, PinPlan pin, EventSchedule events)
    : m_base(codeBase), m_referenceTicks(std::max<std::int64_t>(1, s.reference / s.tick)),
      m_perReference(1.0 / double(m_referenceTicks)), m_security(&s), m_pin(pin),
      m_events(std::move(events))
{
    // an ordinary day's move: 1.9 % on the main boards, 2.7 % on the 20 % boards, about 1 % for
    // funds and indices; limit days only for stocks, fewer where the band is wider
    const bool wide = s.bandPercent > 10;
    m_sigma = s.kind == Kind::Index ? 0.010 : s.kind == Kind::Fund ? 0.011 : wide ? 0.027 : 0.019;
    if (s.kind == Kind::Stock) {
        m_limitUpPerTenK = wide ? 70 : 190;
        m_limitDownPerTenK = wide ? 40 : 110;
        m_touchedPerTenK = wide ? 60 : 120;
    } else {
        m_limitUpPerTenK = m_limitDownPerTenK = m_touchedPerTenK = 0;
    }
}

DayClose DailyWalk::pinned(std::int64_t prev) const
{
    const int band = m_security->bandPercent;
    switch (m_pin.pin) {
    case Pin::LimitUp: return {prev, limitUpFor(prev, band), DayKind::PinnedUp};
    case Pin::LimitDown: return {prev, limitDownFor(prev, band), DayKind::PinnedDown};
    case Pin::Suspended:
    case Pin::None: break;
    }
    return {prev, prev, DayKind::Suspended};
}

DayClose DailyWalk::next(std::int64_t day, std::int64_t prev, double shares) const
{
    const std::uint64_t h = hashOf(m_base, DailyShock, std::uint64_t(day));
    const int band = m_security->bandPercent;
    const double limit = band / 100.0;
    const std::int64_t up = limitUpFor(prev, band), down = limitDownFor(prev, band);
    // how far the close is from the reference, a share's part of it after the issues so far
    const double ratio = double(prev) * m_perReference * shares;
    const double x = ratio - 1.0;
    // far from the reference, a move further away turns round
    const auto towards = [ratio](int dir) {
        return (dir > 0 && ratio > kHighest) || (dir < 0 && ratio < kLowest) ? -dir : dir;
    };
    // prices are positive: half-up rounding of the moved close
    const auto moved = [prev](double move) {
        return std::int64_t(double(prev) * (1.0 + move) + 0.5);
    };

    const int event = int((h >> 48) % 10000);
    const int limitDays = m_limitUpPerTenK + m_limitDownPerTenK;
    if (event < limitDays) {
        const int dir = towards(event < m_limitUpPerTenK ? 1 : -1);
        return {prev, dir > 0 ? up : down, dir > 0 ? DayKind::LimitUp : DayKind::LimitDown};
    }
    // the range a close below the limits may take
    const std::int64_t highest = std::max<std::int64_t>(1, up - 1);
    const std::int64_t lowest = std::clamp<std::int64_t>(down + 1, 1, highest);
    if (event < limitDays + m_touchedPerTenK) {
        // reaches the limit, opens again and closes 1 %..5 % of the previous close below it
        const int dir = towards((h >> 47) & 1 ? 1 : -1);
        const double back = 0.01 + double((h >> 20) % 400) / 10000.0;
        const double move = dir > 0 ? limit - back : back - limit;
        const std::int64_t close = std::clamp<std::int64_t>(moved(move), lowest, highest);
        return {prev, close, dir > 0 ? DayKind::TouchedUp : DayKind::TouchedDown};
    }

    // an ordinary day: near normal, and one day in sixteen with a move two and a half times as
    // wide; the limit days' drift is taken back here so the walk does not run away upwards
    const std::uint64_t g = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ULL;
    double z = double(centredSum(g)) / 37837.0;
    if (((h >> 40) & 15) == 0)
        z *= 2.5;
    const double bias = double(m_limitUpPerTenK - m_limitDownPerTenK) / 10000.0 * limit;
    double r = m_sigma * z - kPull * x - bias;
    if (towards(r > 0 ? 1 : -1) != (r > 0 ? 1 : -1))
        r = -r;
    r = std::clamp(r, -0.9 * limit, 0.9 * limit);
    return {prev, std::clamp<std::int64_t>(moved(r), lowest, highest), DayKind::Normal};
}

std::vector<DayClose> DailyWalk::days(std::int64_t first, std::int64_t last) const
{
    const std::int64_t start = std::min(StartDay, first - 1);
    return daysAfter(start, m_referenceTicks, first, last);
}

std::vector<DayClose> DailyWalk::daysAfter(std::int64_t knownDay, std::int64_t known,
                                           std::int64_t first, std::int64_t last) const
{
    std::vector<DayClose> out;
    if (last < first || knownDay >= first)
        return out;
    out.reserve(size_t(last - first + 1));
    std::int64_t prev = known;
    double shares = m_events.sharesPerOriginal(knownDay);
    double factor = 1.0;
    for (std::int64_t day = knownDay + 1; day <= last; ++day) {
        // an ex-date starts from the reference price of the close before
        const std::int64_t lastClose = prev;
        ExMark mark = ExMark::None;
        if (const CorporateEvent *e = m_events.exOn(day)) {
            const Entitlement &x = e->entitlement;
            const std::int64_t tick = m_security->tick;
            prev = exReferencePrice(prev * tick, x, tick) / tick;
            factor *= double(lastClose) / double(prev);
            shares *= double(10 + x.bonusPer10 + x.transferPer10) / 10.0;
            mark = exMarkOf(x);
        }
        DayClose d =
            m_pin.pin != Pin::None && day >= m_pin.fromDay ? pinned(prev) : next(day, prev, shares);
        d.lastClose = lastClose;
        d.mark = mark;
        d.factor = factor;
        if (day >= first)
            out.push_back(d);
        prev = d.close;
    }
    return out;
}

} // namespace market
