#include "DividendTax.h"

#include "common/NumberFormat.h"
#include "common/Text.h"
#include "common/TradeSide.h"

#include <algorithm>
#include <deque>

namespace yanlan {

namespace {

struct Lot
{
    QDate bought;
    double shares = 0;
    double untaxed = 0; // dividends received on the lot's shares, yuan
};

// What happens to a position, in time order: a trade, a dividend at its record date's close,
// shares joining at their listing date's start.
struct Step
{
    QDate day;
    int order = 0; // within a day: shares joining 0, trades 1, dividends 2
    qint64 id = 0;
    int kind = 0;     // 1 buy, 2 sell, 3 dividend, 4 shares
    double value = 0; // shares traded or joining; cash per share of a dividend
};

void takeShares(std::deque<Lot> &lots, double shares, const QDate &saleDay, double *tax)
{
    while (shares > 1e-9 && !lots.empty()) {
        Lot &lot = lots.front();
        const double taken = std::min(shares, lot.shares);
        const double dividend = lot.shares > 0 ? lot.untaxed * taken / lot.shares : 0;
        if (tax)
            *tax += dividend * dividendTaxRate(lot.bought, saleDay);
        lot.untaxed -= dividend;
        lot.shares -= taken;
        shares -= taken;
        if (lot.shares <= 1e-9)
            lots.pop_front();
    }
}

void apply(std::deque<Lot> &lots, const Step &s)
{
    double held = 0;
    for (const Lot &lot : lots)
        held += lot.shares;
    switch (s.kind) {
    case 1: lots.push_back({s.day, s.value, 0}); break;
    case 2: takeShares(lots, s.value, s.day, nullptr); break;
    case 3:
        for (Lot &lot : lots)
            lot.untaxed += lot.shares * s.value;
        break;
    case 4:
        for (Lot &lot : lots)
            lot.shares += held > 0 ? s.value * lot.shares / held : 0;
        break;
    }
}

} // namespace

double dividendTaxRate(const QDate &bought, const QDate &sold)
{
    if (sold > bought.addYears(1))
        return 0;
    if (sold > bought.addMonths(1))
        return 0.10;
    return 0.20;
}

bool dividendTaxOnSale(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                       qint64 quantity, const QDate &saleDay, double *tax, QString *error)
{
    *tax = 0;
    const QString where = QStringLiteral(" WHERE Code=") + account.digitText() +
                          QStringLiteral(" AND GP=") + sqlLiteral(prefixedCode);
    LedgerRows credits;
    if (!ledger.select(QStringLiteral("SELECT Kind,RecordDate,Due,Per10,Quantity FROM tDividend") +
                           where,
                       credits, error))
        return false;
    bool anyCash = false;
    std::vector<Step> steps;
    for (int r = 0; r < credits.rowCount(); ++r) {
        const bool cash = credits.integer(r, 0) == 1;
        anyCash = anyCash || cash;
        steps.push_back(cash ? Step{QDate::fromString(credits.text(r, 1), Qt::ISODate), 2, r, 3,
                                    credits.number(r, 3) / 10.0}
                             : Step{QDate::fromString(credits.text(r, 2), Qt::ISODate), 0, r, 4,
                                    double(credits.integer(r, 4))});
    }
    if (!anyCash)
        return true;
    LedgerRows trades;
    if (!ledger.select(
            QStringLiteral("SELECT AutoID,flag,sl,dtDate FROM tJXC") + where +
                QStringLiteral(" AND flag IN (%1,%2)")
                    .arg(journalFlagText(TradeSide::Buy), journalFlagText(TradeSide::Sell)),
            trades, error))
        return false;
    for (int r = 0; r < trades.rowCount(); ++r)
        steps.push_back({QDate::fromString(trades.text(r, 3).left(10), Qt::ISODate), 1,
                         trades.integer(r, 0),
                         trades.integer(r, 1) == journalFlag(TradeSide::Buy) ? 1 : 2,
                         double(trades.integer(r, 2))});
    std::sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) {
        return std::tie(a.day, a.order, a.id) < std::tie(b.day, b.order, b.id);
    });
    std::deque<Lot> lots;
    for (const Step &s : steps)
        apply(lots, s);
    double owed = 0;
    takeShares(lots, double(quantity), saleDay, &owed);
    *tax = roundTo2(owed);
    return true;
}

QString dividendTaxInsertStatement(double tax)
{
    return QStringLiteral("INSERT INTO tDividendTax (JXCID,Amount) VALUES (last_insert_rowid(),") +
           formatShort(tax) + QLatin1Char(')');
}

} // namespace yanlan
