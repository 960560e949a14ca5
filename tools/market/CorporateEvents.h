#pragma once

#include "Universe.h"

#include <cstdint>
#include <vector>

namespace market {

// What a corporate action does to a share, per 10 shares as the notices state it (10派4送1配2
// at 5.50: cashPer10 4000, bonusPer10 1, rightsPer10 2, rightsPrice 5500). Amounts in
// thousandths of a yuan.
struct Entitlement
{
    std::int64_t cashPer10 = 0;     // cash dividend before tax (派)
    std::int64_t bonusPer10 = 0;    // bonus shares from profits (送)
    std::int64_t transferPer10 = 0; // shares from the capital reserve (转增)
    std::int64_t rightsPer10 = 0;   // rights offered (配)
    std::int64_t rightsPrice = 0;   // price of a right share

    bool paysCash() const { return cashPer10 > 0; }
    bool issuesShares() const { return bonusPer10 + transferPer10 + rightsPer10 > 0; }
};

// The mark a quote's name carries on the ex-date: XD cash only, XR shares only, DR both.
enum class ExMark { None, XD, XR, DR };

ExMark exMarkOf(const Entitlement &e);
const char *exMarkText(ExMark mark);

// The ex-date's reference price (除权除息参考价) in thousandths of a yuan from the previous
// close: [(previous close − cash per share) + rights price × rights ratio] ÷ (1 + bonus and
// transfer ratio + rights ratio), rounded half-up to the tick (tick and result in thousandths),
// never below one tick.
std::int64_t exReferencePrice(std::int64_t prevClose, const Entitlement &e, std::int64_t tick);

// One event on walk days: the record date's day, the ex-date the trading day after it, the
// cash paid and the new shares listed on the ex-date (kept apart: other notices differ).
struct CorporateEvent
{
    std::int64_t recordDay = 0;
    std::int64_t exDay = 0;
    std::int64_t payDay = 0;
    std::int64_t listingDay = 0;
    Entitlement entitlement;
};

// The events of one stock, drawn from the seed and the code alone: in each year of the walk
// about four stocks in five pay a cash dividend and about one in nine issues bonus or transfer
// shares (most with a dividend beside them), at most one event a year. The dividend is a yield
// of 0.4 %–3.5 % on the stock's reference level, brought down by the shares issued before.
// Funds and indices have none.
class EventSchedule
{
public:
    EventSchedule(const Security &s, std::uint64_t codeBase, int daysPerYear);
    EventSchedule() = default;
    // a schedule of given events, ascending by ex-date
    explicit EventSchedule(std::vector<CorporateEvent> events) : m_events(std::move(events)) {}

    // the event whose ex-date is the day, or nullptr
    const CorporateEvent *exOn(std::int64_t day) const;
    // events whose ex-date lies in first..last, oldest first
    std::vector<CorporateEvent> exBetween(std::int64_t first, std::int64_t last) const;
    // shares one share of the walk's first day has become by the day (its ex-date included)
    double sharesPerOriginal(std::int64_t day) const;

private:
    std::vector<CorporateEvent> m_events; // ascending by ex-date
};

} // namespace market
