#pragma once

#include "Universe.h"

#include <cstdint>
#include <vector>

namespace market {

// Price limits for a previous close in ticks: ± the band, rounded half-up to the tick.
std::int64_t limitUpFor(std::int64_t prevClose, int bandPercent);
std::int64_t limitDownFor(std::int64_t prevClose, int bandPercent);

// The closes of a security from day to day, in ticks. Each close is the security's reference
// level moved by a weighted sum of the daily shocks of the last two years (the newest weighs
// most), squashed into about −40 %..+65 % of the reference; a day's move is mostly within ±3 %
// and never beyond the band of the close before. Every close is computed from the seed, the
// code and the day number alone.
class DailyWalk
{
public:
    DailyWalk(const Security &s, std::uint64_t codeBase);

    // closes of days first..last (inclusive), oldest first
    std::vector<std::int64_t> closes(std::int64_t first, std::int64_t last) const;

private:
    std::int64_t shock(std::int64_t day) const; // in 1e-7
    std::int64_t level(std::int64_t weighted) const;

    std::uint64_t m_base;
    std::int64_t m_referenceTicks;
    std::int64_t m_sigma; // of a day's shock, in 1e-7
    int m_band;
};

} // namespace market
