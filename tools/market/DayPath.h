#pragma once

#include "Universe.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace market {

// What a day of one security starts from, in ticks.
struct DayPlan
{
    std::int64_t prevClose = 0;
    std::int64_t open = 0;
    std::int64_t close = 0; // where the session ends
    std::int64_t limitUp = 0;
    std::int64_t limitDown = 0;
    std::optional<std::int64_t> pinnedAt; // every trade at this price
    std::uint64_t base = 0;               // hash of seed, code and day
    std::int64_t lotsPerMinute = 0;       // typical lots a minute of a 240-minute session
};

// The day so far; prices in ticks, turnover in thousandths of a yuan.
struct DayFigures
{
    std::int64_t open = 0, price = 0, high = 0, low = 0;
    std::int64_t volume = 0; // shares
    std::int64_t turnover = 0;
};

struct MinuteRow
{
    int minute = 0;            // 1 = the session's first minute
    std::int64_t price = 0;    // the last price in it, in ticks
    std::int64_t volume = 0;   // traded in it (the first minute includes the opening auction)
    std::int64_t turnover = 0; // thousandths of a yuan
};

// One trading day of one security, step by step: the opening auction, then one step every
// three seconds. Minute by minute the price follows a random walk bent to end at the
// plan's close; within a minute it runs straight to a turning point at the tenth step and
// straight on to the minute's last price, so a minute's sums and extremes have closed forms
// and the figures after any step cost one hash a minute.
class DayPath
{
public:
    DayPath(const Security &s, const DayPlan &plan, int minutesPerDay);

    // The figures after whole minutes, so that a later step can go on from them.
    struct Progress
    {
        int minutes = -1; // whole minutes done; -1: nothing yet
        std::int64_t walked = 0;
        DayFigures figures;
    };

    // The figures after `step` steps (0 = the auction only). With `progress` the walk goes on
    // from it when it is not past the step, and leaves it at the step's last whole minute.
    // `rows` receives every minute so far (the walk then starts afresh).
    DayFigures at(int step, Progress *progress = nullptr,
                  std::vector<MinuteRow> *rows = nullptr) const;

    const DayPlan &plan() const { return m_plan; }

private:
    struct Minute
    {
        std::int64_t from, turn, to; // prices at steps 0, 10 and 20 of the minute
        std::int64_t volume;
    };
    Minute minute(int m, std::int64_t from, std::int64_t walked) const;
    std::int64_t money(std::int64_t shareTicks) const; // shares × ticks → thousandths of a yuan
    std::int64_t clampToLimits(std::int64_t p) const;
    Progress afterAuction(std::vector<MinuteRow> *rows) const;

    const Security *m_security;
    DayPlan m_plan;
    int m_minutes;
    double m_unit;            // ticks per unit of the walk
    std::int64_t m_excursion; // ticks of one unit of a minute's excursion
    std::int64_t m_walkTotal = 0;
};

} // namespace market
