#pragma once

#include "DailyWalk.h"
#include "DayPath.h"
#include "MarketClock.h"
#include "Session.h"
#include "Universe.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <array>
#include <cstdint>
#include <vector>

namespace market {

// One book level; price 0 and volume 0 mean the level is empty.
struct Level
{
    std::int64_t price = 0;  // in thousandths of a yuan
    std::int64_t volume = 0; // in shares
};

// All prices and the turnover in thousandths of a yuan (of a point for an index).
struct Quote
{
    std::int64_t prevClose = 0;
    std::int64_t open = 0;
    std::int64_t price = 0;
    std::int64_t high = 0;
    std::int64_t low = 0;
    std::int64_t limitUp = 0;
    std::int64_t limitDown = 0;
    std::int64_t volume = 0;   // shares
    std::int64_t turnover = 0; // sum of trade volume times trade price
    std::array<Level, 5> bids{};
    std::array<Level, 5> asks{};
    bool suspended = false;
    ExMark mark = ExMark::None; // XD, XR or DR before the name on an ex-date
    QDateTime stamp;            // date and time shown in the quote

    // change against the previous close in hundredths of a percent, rounded half away from zero
    std::int64_t changeBasisPoints() const;
};

// A finished trading day; prices and turnover in thousandths.
struct DayBar
{
    QDate day;
    std::int64_t open = 0, high = 0, low = 0, close = 0;
    std::int64_t volume = 0, turnover = 0;
    double factor = 1.0; // 后复权 factor of the day (see DayClose)
};

// An event of a security as /events serves it; prices in thousandths.
struct EventRecord
{
    CorporateEvent event;
    QDate recordDate, exDate, payDate, listingDate;
    bool settled = false;       // the ex-date has come: the prices below are known
    std::int64_t lastClose = 0; // the record date's close
    std::int64_t reference = 0; // the ex-date's previous close
};

// Today's minutes so far; prices and turnover in thousandths.
struct MinuteSeries
{
    QDate date;
    std::int64_t prevClose = 0;
    std::vector<MinuteRow> rows;
};

// Securities held at a limit or suspended (--pin), from one day of the walk on.
struct Pins
{
    QHash<QString, Pin> codes; // prefixed code in lower case → pin
    std::int64_t fromDay = 0;  // the walk's day the pins start on: the service's first day
};

// Makes the simulated figures. Each day of each security is a path from the previous
// trading day's close to its own close (see DailyWalk and DayPath); what a request sees
// depends on the market day and the step its time falls on (see Session), taken from the
// clock once per request. With a seed the day and the step stand still. Safe to use from
// several threads; what it has worked out stays in memory for the run, as a shortcut only.
class QuoteEngine
{
public:
    QuoteEngine(const Session &session, const MarketClock &clock, Pins pins = {})
        : m_session(session), m_clock(clock), m_pins(std::move(pins))
    {
    }

    const Session &session() const { return m_session; }
    // the moment the clock shows now; one per request, so a batch is one snapshot
    Moment now() const { return m_session.at(m_clock.now()); }

    Quote quote(const Security &s, const Moment &moment) const;
    // the `days` finished trading days before the moment's day, oldest first
    std::vector<DayBar> dailyBars(const Security &s, const Moment &moment, int days) const;
    MinuteSeries minutes(const Security &s, const Moment &moment) const;
    // events whose ex-date is one of the `days` trading days up to the moment's, and those
    // announced for the next EventNoticeDays, oldest first
    std::vector<EventRecord> events(const Security &s, const Moment &moment, int days) const;
    static constexpr int EventNoticeDays = 10;

private:
    // the day a request sees, with the walk as far as it has been worked out
    struct LiveDay
    {
        std::int64_t walkDay = 0;
        std::optional<DayPath> path;
        DayPath::Progress progress;
    };
    struct History
    {
        std::int64_t walkDay = 0;
        QDate date;
        std::vector<DayBar> bars; // the newest days before walkDay, oldest first
    };

    std::uint64_t codeBase(const Security &s) const;
    DailyWalk walk(const Security &s) const;
    DayPlan plan(const Security &s, std::int64_t walkDay, const DayClose &day) const;
    LiveDay liveDay(const Security &s, const Moment &moment) const;
    void keep(const Security &s, const LiveDay &day) const;

    Session m_session;
    const MarketClock &m_clock;
    Pins m_pins;
    mutable QMutex m_mutex;
    mutable QHash<const Security *, LiveDay> m_live;
    mutable QHash<const Security *, History> m_history;
};

// The 33 comma-separated fields of a quote line (without the var hq_str_ wrapper).
QString quoteFields(const Security &s, const Quote &q);
// The full answer line `var hq_str_<code>="...";\n`, GBK-encoded.
QByteArray quoteLine(const QString &askedCode, const QString &fields);
// Text of an amount in thousandths with three decimals, e.g. 10500 → "10.500".
QString priceText(std::int64_t thousandths);

} // namespace market
