#include "CorporateEvents.h"

#include "Hash.h"

#include <algorithm>
#include <array>

namespace market {

namespace {

constexpr int kYears = 64; // years of the walk that have events; far beyond today

struct ShareIssue
{
    std::int64_t bonus, transfer;
};
// the bonus and transfer issues per 10 shares that notices show most often
constexpr std::array<ShareIssue, 8> kIssues{
    {{0, 3}, {0, 5}, {2, 3}, {1, 0}, {3, 0}, {0, 10}, {0, 4}, {2, 0}}};

} // namespace

ExMark exMarkOf(const Entitlement &e)
{
    if (e.paysCash())
        return e.issuesShares() ? ExMark::DR : ExMark::XD;
    return e.issuesShares() ? ExMark::XR : ExMark::None;
}

const char *exMarkText(ExMark mark)
{
    switch (mark) {
    case ExMark::XD: return "XD";
    case ExMark::XR: return "XR";
    case ExMark::DR: return "DR";
    case ExMark::None: break;
    }
    return "";
}

std::int64_t exReferencePrice(std::int64_t prevClose, const Entitlement &e, std::int64_t tick)
{
    // per 10 shares, exact in thousandths: (10 × close − cash + rights × price) ÷ (10 + new)
    const std::int64_t numerator = prevClose * 10 - e.cashPer10 + e.rightsPer10 * e.rightsPrice;
    const std::int64_t denominator = (10 + e.bonusPer10 + e.transferPer10 + e.rightsPer10) * tick;
    if (numerator <= 0)
        return tick;
    return std::max<std::int64_t>(1, (2 * numerator + denominator) / (2 * denominator)) * tick;
}

EventSchedule::EventSchedule(const Security &s, std::uint64_t codeBase, int daysPerYear)
{
    if (s.kind != Kind::Stock || daysPerYear < 20)
        return;
    double shares = 1.0;
    for (int year = 0; year < kYears; ++year) {
        const std::uint64_t h = hashOf(codeBase, Salt::Dividend, std::uint64_t(year));
        const bool cash = h % 100 < 80;
        const bool issue = (h >> 8) % 100 < 11;
        if (!cash && !issue)
            continue;
        CorporateEvent e;
        // the record date falls anywhere in the year but its first and last few days
        e.recordDay = std::int64_t(year) * daysPerYear + 5 +
                      std::int64_t((h >> 16) % std::uint64_t(daysPerYear - 10));
        e.exDay = e.recordDay + 1;
        e.payDay = e.exDay;
        // the new shares list on the ex-date, as recent notices have it
        e.listingDay = e.exDay;
        if (cash) {
            const std::int64_t yieldBp = 40 + std::int64_t((h >> 24) % 311);
            const double per10 = double(s.reference) * 10.0 * double(yieldBp) / 10000.0 / shares;
            e.entitlement.cashPer10 = std::max<std::int64_t>(10, std::llround(per10 / 10.0) * 10);
        }
        if (issue) {
            const ShareIssue &i = kIssues[size_t((h >> 40) % kIssues.size())];
            e.entitlement.bonusPer10 = i.bonus;
            e.entitlement.transferPer10 = i.transfer;
            shares *= double(10 + i.bonus + i.transfer) / 10.0;
        }
        m_events.push_back(e);
    }
}

const CorporateEvent *EventSchedule::exOn(std::int64_t day) const
{
    const auto it =
        std::lower_bound(m_events.begin(), m_events.end(), day,
                         [](const CorporateEvent &e, std::int64_t d) { return e.exDay < d; });
    return it != m_events.end() && it->exDay == day ? &*it : nullptr;
}

std::vector<CorporateEvent> EventSchedule::exBetween(std::int64_t first, std::int64_t last) const
{
    std::vector<CorporateEvent> out;
    for (const CorporateEvent &e : m_events) {
        if (e.exDay >= first && e.exDay <= last)
            out.push_back(e);
    }
    return out;
}

double EventSchedule::sharesPerOriginal(std::int64_t day) const
{
    double shares = 1.0;
    for (const CorporateEvent &e : m_events) {
        if (e.exDay > day)
            break;
        const Entitlement &x = e.entitlement;
        shares *= double(10 + x.bonusPer10 + x.transferPer10) / 10.0;
    }
    return shares;
}

} // namespace market
