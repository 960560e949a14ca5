#include "CorporateActionSync.h"

#include "market/HistoryClient.h"

namespace yanlan {

DividendCredits syncCorporateActions(Ledger &ledger, const QuoteSettings &settings,
                                     const QDate &today)
{
    DividendCredits total;
    LedgerRows codes;
    QString error;
    if (!ledger.select(QStringLiteral("SELECT DISTINCT LOWER(GP) FROM tStore ORDER BY 1"), codes,
                       &error)) {
        total.failures = 1;
        total.error = error;
        return total;
    }
    HistoryClient client(settings);
    for (int r = 0; r < codes.rowCount(); ++r) {
        const QString code = codes.text(r, 0);
        const EventsResult events = client.fetchEvents(code);
        if (events.status == HistoryStatus::NotOffered)
            continue;
        if (events.status != HistoryStatus::Read) {
            ++total.failures;
            total.error = events.error;
            break;
        }
        const DividendCredits done = creditCorporateEvents(ledger, events.events, today);
        total.cashRows += done.cashRows;
        total.shareRows += done.shareRows;
        total.cash += done.cash;
        total.shares += done.shares;
        total.failures += done.failures;
        if (!done.error.isEmpty())
            total.error = done.error;
    }
    return total;
}

QString dividendNotice(const DividendCredits &credits)
{
    QStringList parts;
    if (credits.cashRows > 0)
        parts << QStringLiteral("%1 笔红利").arg(credits.cashRows);
    if (credits.shareRows > 0)
        parts << QStringLiteral("%1 笔送转股").arg(credits.shareRows);
    return parts.isEmpty() ? QString()
                           : parts.join(QStringLiteral("、")) + QStringLiteral("已入账");
}

} // namespace yanlan
