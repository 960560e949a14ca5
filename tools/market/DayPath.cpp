#include "DayPath.h"

#include "Hash.h"
#include "Session.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace market {

namespace {

constexpr int kSteps = Session::StepsPerMinute;
constexpr int kHalf = kSteps / 2;

// Σ trunc(d·j / kHalf) for j = 1..kHalf: the sum of a straight run of kHalf steps by d
std::int64_t runSum(std::int64_t d)
{
    // d = q·kHalf + r: the q part sums to q·kHalf(kHalf+1)/2, the r part is tabled
    static const std::array<std::int64_t, kHalf> remainderSums = [] {
        std::array<std::int64_t, kHalf> t{};
        for (int r = 0; r < kHalf; ++r) {
            for (int j = 1; j <= kHalf; ++j)
                t[size_t(r)] += r * j / kHalf;
        }
        return t;
    }();
    if (d < 0)
        return -runSum(-d);
    return d / kHalf * (kHalf * (kHalf + 1) / 2) + remainderSums[size_t(d % kHalf)];
}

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
    for (int m = 1; m <= minutesPerDay; ++m)
        m_walkTotal += stepOf(minuteDraw(plan.base, m));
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

DayPath::Minute DayPath::minute(int m, std::int64_t from, std::int64_t walked) const
{
    const std::uint64_t r = minuteDraw(m_plan.base, m);
    Minute out;
    out.from = from;
    if (m == m_minutes) {
        out.to = m_plan.close;
    } else {
        const double share = double(m) / double(m_minutes);
        const double bent = double(walked) - double(m_walkTotal) * share;
        out.to = clampToLimits(
            m_plan.open + std::llround(double(m_plan.close - m_plan.open) * share + bent * m_unit));
    }
    static constexpr int excursions[8] = {0, 0, 0, 1, 1, 1, 2, 3};
    const std::int64_t e = excursions[(r >> 32) & 7] * m_excursion;
    out.turn =
        clampToLimits((r >> 35) & 1 ? std::max(from, out.to) + e : std::min(from, out.to) - e);
    if (m_plan.pinnedAt)
        out.to = out.turn = *m_plan.pinnedAt;

    const std::int64_t factor = 50 + std::int64_t((r >> 8) % 101);
    const std::int64_t lots = std::max<std::int64_t>(1, m_plan.lotsPerMinute * factor * 240 /
                                                            (std::int64_t{100} * m_minutes));
    out.volume = lots * 100;
    if (!m_security->isIndex() && (r >> 16) % 23 == 0)
        out.volume += 1 + std::int64_t((r >> 24) % 99);
    return out;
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
    f.open = f.price = f.high = f.low = m_plan.open;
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
    const auto book = [&](int m, std::int64_t price, std::int64_t volume, std::int64_t turnover,
                          DayFigures &into) {
        into.volume += volume;
        into.turnover += turnover;
        into.price = price;
        if (rows) {
            if (m == 1 && !rows->empty()) { // joins the auction's row
                MinuteRow &first = rows->back();
                first.price = price;
                first.volume += volume;
                first.turnover += turnover;
            } else {
                rows->push_back({m, price, volume, turnover});
            }
        }
    };

    std::int64_t from = f.price;
    for (int m = p.minutes + 1; m <= full; ++m) {
        p.walked += stepOf(minuteDraw(m_plan.base, m));
        const Minute mm = minute(m, from, p.walked);
        // a straight run over steps 1..10 to the turning point, then over 11..20 to the end
        const std::int64_t first = mm.from + (mm.turn - mm.from) / kHalf;
        f.high = std::max({f.high, first, mm.turn, mm.to});
        f.low = std::min({f.low, first, mm.turn, mm.to});
        const std::int64_t sum =
            kHalf * (mm.from + mm.turn) + runSum(mm.turn - mm.from) + runSum(mm.to - mm.turn);
        // each step trades a twentieth of the minute's volume, the last step the remainder too
        const std::int64_t each = mm.volume / kSteps, rest = mm.volume - each * kSteps;
        book(m, mm.to, mm.volume, money(each * sum + rest * mm.to), f);
        from = mm.to;
    }
    p.minutes = full;
    if (partial == 0)
        return f;

    // the minute under way, step by step
    DayFigures now = f;
    const int m = full + 1;
    const Minute mm = minute(m, from, p.walked + stepOf(minuteDraw(m_plan.base, m)));
    std::int64_t sum = 0, price = from;
    for (int j = 1; j <= partial; ++j) {
        price = j <= kHalf ? mm.from + (mm.turn - mm.from) * j / kHalf
                           : mm.turn + (mm.to - mm.turn) * (j - kHalf) / kHalf;
        sum += price;
        now.high = std::max(now.high, price);
        now.low = std::min(now.low, price);
    }
    const std::int64_t each = mm.volume / kSteps;
    book(m, price, each * partial, money(each * sum), now);
    return now;
}

} // namespace market
