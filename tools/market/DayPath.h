#pragma once

#include "DailyWalk.h"
#include "Universe.h"

#include <cstdint>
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
    DayKind kind = DayKind::Normal;
    ExMark mark = ExMark::None;     // the ex-date's mark of the name
    std::uint64_t base = 0;         // hash of seed, code and day
    std::int64_t lotsPerMinute = 0; // typical lots a minute of a 240-minute session
};

// The day so far; prices in ticks, turnover in thousandths of a yuan.
struct DayFigures
{
    std::int64_t open = 0, price = 0, high = 0, low = 0;
    std::int64_t volume = 0; // shares
    std::int64_t turnover = 0;
    // the level the book stands at: its best bid, the ask one tick above; at the limit-up price
    // the market is sealed with nobody selling, at the limit-down price with nobody buying
    std::int64_t level = 0;
};

struct MinuteRow
{
    int minute = 0;            // 1 = the session's first minute
    std::int64_t price = 0;    // the last price in it, in ticks
    std::int64_t volume = 0;   // traded in it (the first minute includes the opening auction)
    std::int64_t turnover = 0; // thousandths of a yuan
};

// One trading day of one security, step by step: the opening auction, then one step every
// three seconds. Minute by minute the book's level follows random walks bent to pass through
// the day's fixed points: the open, the close, and on a limit day the minute it reaches the
// limit, the stretch it stays sealed there and, when the seal breaks, the stretch it trades
// below it. Within a minute the level stands at the minute's start, then at a turning point,
// then at the minute's end; each step trades at the bid or at the ask, so the last price
// bounces, and a whole minute's sums and extremes have closed forms.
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
    // minutes from..to of the day: sealed at `a`, or a walk from `a` to `b` bent `sag` ticks
    // away from them half-way
    struct Segment
    {
        int from = 0, to = 0;
        std::int64_t a = 0, b = 0;
        bool sealed = false;
        std::int64_t sag = 0;
        std::int64_t walkedBefore = 0, walkTotal = 0;
    };
    struct Minute
    {
        std::int64_t from, turn, to; // levels of steps 1..6, 7..13 and 14..20 of the minute
        std::int64_t volume;
        std::uint32_t asks; // bit j: step j trades at the ask
    };
    void script();
    void addSegment(int to, std::int64_t b, bool sealed, std::int64_t sag = 0);
    const Segment &segmentOf(int m) const;
    Minute minute(int m, std::int64_t from, std::int64_t walked) const;
    std::int64_t levelAt(const Segment &s, int m, std::int64_t walked) const;
    static constexpr int kTurnStep = 7, kEndStep = 14;
    static std::int64_t levelOf(const Minute &mm, int j);
    bool bounces(std::int64_t level) const; // whether a trade at the level may be at the ask
    std::int64_t tradePrice(std::int64_t level, const Minute &mm, int m, int j) const;
    void trade(int m, const Minute &mm, int steps, DayFigures &into,
               std::vector<MinuteRow> *rows) const;
    std::int64_t money(std::int64_t shareTicks) const; // shares × ticks → thousandths of a yuan
    std::int64_t clampToLimits(std::int64_t p) const;
    Progress afterAuction(std::vector<MinuteRow> *rows) const;

    const Security *m_security;
    DayPlan m_plan;
    int m_minutes;
    double m_unit;            // ticks per unit of the walk
    std::int64_t m_excursion; // ticks of one unit of a minute's excursion
    std::vector<Segment> m_segments;
};

} // namespace market
