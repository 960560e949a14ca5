#pragma once

#include "CorporateEvents.h"
#include "Universe.h"

#include <cstdint>
#include <vector>

namespace market {

// Price limits for a previous close in ticks: ± the band, rounded half-up to the tick.
std::int64_t limitUpFor(std::int64_t prevClose, int bandPercent);
std::int64_t limitDownFor(std::int64_t prevClose, int bandPercent);

// What a day of a security does besides moving from its previous close to its close.
enum class DayKind {
    Normal,
    LimitUp,     // closes at the limit-up price
    LimitDown,   // closes at the limit-down price
    TouchedUp,   // reaches the limit-up price in the session, opens again and closes below it
    TouchedDown, // the same at the limit-down price
    PinnedUp,    // --pin: sealed at the limit-up price from the opening auction on
    PinnedDown,  // --pin: sealed at the limit-down price
    Suspended    // --pin: no trading; the close stays the previous close
};

// A pin holds from one day of the walk on.
struct PinPlan
{
    Pin pin = Pin::None;
    std::int64_t fromDay = 0;
};

struct DayClose
{
    std::int64_t prevClose = 0; // ticks; on an ex-date the reference price
    std::int64_t close = 0;
    DayKind kind = DayKind::Normal;
    std::int64_t lastClose = 0; // the day before's close as it traded, in ticks
    ExMark mark = ExMark::None; // the ex-date's mark, when the day is one
    // 后复权 factor: the product of lastClose ÷ prevClose over the ex-dates from the walk's
    // first day up to this one
    double factor = 1.0;
};

// The closes of a security from day to day, in ticks. Each day's close follows from the one
// before: a small pull towards the security's reference level plus a shock with fat tails, and
// on some days of stocks a move to a limit (a limit-up or limit-down close) or a move that
// reaches a limit in the session and falls back from it. No close lies outside the limits of the
// close before. The walk runs from a fixed day long ago, so every close is a function of the
// seed, the code and the day number alone. On an ex-date the day starts from the reference
// price of the close before (see EventSchedule), and the pull aims at the reference level
// divided among the shares issued since the start.
class DailyWalk
{
public:
    DailyWalk(const Security &s, std::uint64_t codeBase, PinPlan pin = {},
              EventSchedule events = {});

    // days first..last (inclusive), oldest first; each day's previous close is the close of the
    // day before it
    std::vector<DayClose> days(std::int64_t first, std::int64_t last) const;
    // the same, going on from a close the walk reached before: `known` is the close of day
    // `knownDay` (< first); the factors then count from knownDay
    std::vector<DayClose> daysAfter(std::int64_t knownDay, std::int64_t known, std::int64_t first,
                                    std::int64_t last) const;

    // the day the walk starts from, at the security's reference level
    static constexpr std::int64_t StartDay = 0;
    const EventSchedule &events() const { return m_events; }

private:
    DayClose next(std::int64_t day, std::int64_t prev, double shares) const;
    DayClose pinned(std::int64_t prev) const;

    std::uint64_t m_base;
    std::int64_t m_referenceTicks;
    double m_perReference;
    const Security *m_security;
    PinPlan m_pin;
    EventSchedule m_events;
    double m_sigma;       // standard deviation of an ordinary day's move
    int m_limitUpPerTenK; // limit-up closes in 10,000 days
    int m_limitDownPerTenK;
    int m_touchedPerTenK; // days that reach a limit and fall back
};

} // namespace market
