#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace market {

// When the market trades: around the clock, every day from 00:00 to 24:00 local time, or
// the exchanges' hours, 09:30–11:30 and 13:00–15:00 on the exchanges' trading days (weekdays
// less their holidays, see yanlan::TradingCalendar).
enum class ClockMode { Always, Exchange };

// The market day a request falls on and how far its session has run.
struct Moment
{
    std::int64_t walkDay = 0; // number of the day in the walk: what the day's figures hash on
    QDate date;               // its calendar date
    int step = 0;             // 0: only the opening auction; stepsPerDay(): the session is over
    QDateTime stamp;          // date and time the quote shows
};

class Session
{
public:
    static constexpr int SecondsPerStep = 3;
    static constexpr int StepsPerMinute = 60 / SecondsPerStep;

    Session(ClockMode mode, std::optional<std::uint64_t> seed) : m_mode(mode), m_seed(seed) {}

    ClockMode mode() const { return m_mode; }
    bool seeded() const { return m_seed.has_value(); }
    std::optional<std::uint64_t> seed() const { return m_seed; }

    // minutes in a day's session: 1440 around the clock, 240 on the exchange's hours
    int minutesPerDay() const { return m_mode == ClockMode::Always ? 24 * 60 : 240; }
    int stepsPerDay() const { return minutesPerDay() * StepsPerMinute; }
    // walk days in a year: every day around the clock, the exchanges' trading days otherwise
    int daysPerYear() const { return m_mode == ClockMode::Always ? 365 : 243; }

    Moment at(const QDateTime &now) const;
    // The date of walk day n, counted from the day of `today`.
    QDate dateOf(std::int64_t walkDay, const Moment &today) const;
    // "09:30" for the first minute (1) of an exchange session, "00:00" around the clock.
    QString minuteLabel(int minute) const;

    // Trading days: every day around the clock, the exchanges' trading days on their hours.
    bool isTradingDay(const QDate &date) const;
    std::int64_t dayNumber(const QDate &tradingDay) const;
    QDate dayDate(std::int64_t dayNumber) const;

private:
    // seconds of the session gone at a time of a trading day; -1 before it opens
    int sessionSeconds(const QTime &time) const;

    ClockMode m_mode;
    std::optional<std::uint64_t> m_seed;
};

} // namespace market
