#include "DailyWalk.h"

#include "Hash.h"

#include <algorithm>
#include <cmath>

namespace market {

namespace {

constexpr std::int64_t kWindow = 500; // trading days a shock keeps counting
constexpr double kScale = 1e7;        // shocks are integers in 1e-7, so sums are exact
constexpr double kReach = 0.5;        // log distance from the reference the walk tends to

} // namespace

std::int64_t limitUpFor(std::int64_t prevClose, int bandPercent)
{
    return (prevClose * (100 + bandPercent) + 50) / 100;
}

std::int64_t limitDownFor(std::int64_t prevClose, int bandPercent)
{
    return (prevClose * (100 - bandPercent) + 50) / 100;
}

DailyWalk::DailyWalk(const Security &s, std::uint64_t codeBase)
    : m_base(codeBase), m_referenceTicks(std::max<std::int64_t>(1, s.reference / s.tick)),
      m_band(s.bandPercent)
{
    // standard deviation of a day's move: 1.2 % for stocks, 1.8 % on the 20 % boards,
    // a little less for funds and indices
    m_sigma = s.kind == Kind::Index  ? 90000
              : s.kind == Kind::Fund ? 100000
              : s.bandPercent > 10   ? 180000
                                     : 120000;
}

std::int64_t DailyWalk::shock(std::int64_t day) const
{
    // the sum of four uniform draws: bell-shaped and bounded at ±3.46 standard deviations
    const std::uint64_t r = hashOf(m_base, DailyShock, std::uint64_t(day));
    return centredSum(r) * m_sigma / 37837; // 37837: standard deviation of the sum
}

std::int64_t DailyWalk::level(std::int64_t weighted) const
{
    const double x = double(weighted) / (double(kWindow) * kScale);
    return std::max<std::int64_t>(
        1, std::llround(double(m_referenceTicks) * std::exp(kReach * std::tanh(x / kReach))));
}

std::vector<std::int64_t> DailyWalk::closes(std::int64_t first, std::int64_t last) const
{
    // the weighted sum T(j) = Σ (K−k)·shock(j−k), k < K, slides exactly from day to day:
    // T(j+1) = T(j) − S(j) + K·shock(j+1), S the plain sum over the same window
    const std::int64_t start = first - 2;
    std::int64_t t = 0, s = 0;
    for (std::int64_t k = 0; k < kWindow; ++k) {
        const std::int64_t e = shock(start - k);
        t += (kWindow - k) * e;
        s += e;
    }
    std::vector<std::int64_t> raw;
    raw.reserve(size_t(last - start + 1));
    raw.push_back(level(t));
    for (std::int64_t day = start + 1; day <= last; ++day) {
        const std::int64_t e = shock(day);
        t += kWindow * e - s;
        s += e - shock(day - kWindow);
        raw.push_back(level(t));
    }
    // a close stays within the limits of the raw close before it (the clamp never binds in
    // practice: a day's move in the log stays within twice the largest shock)
    std::vector<std::int64_t> out;
    out.reserve(size_t(last - first + 1));
    for (size_t i = 2; i < raw.size(); ++i)
        out.push_back(
            std::clamp(raw[i], limitDownFor(raw[i - 1], m_band), limitUpFor(raw[i - 1], m_band)));
    return out;
}

} // namespace market
