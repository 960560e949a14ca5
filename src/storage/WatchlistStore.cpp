#include "WatchlistStore.h"

#include "common/Text.h"

namespace yanlan {

bool loadWatchlist(Ledger &ledger, QVector<WatchItem> &items, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT GP,GPName FROM tWatch ORDER BY Seq"), rows, error))
        return false;
    items.clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        items.append(WatchItem{rows.text(r, 0).toLower(), rows.text(r, 1)});
    return true;
}

bool addToWatchlist(Ledger &ledger, const WatchItem &item, bool *added, QString *error)
{
    const QString code = sqlLiteral(trimText(item.code).toLower());
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT COUNT(*) FROM tWatch WHERE GP=") + code, rows, error))
        return false;
    if (added)
        *added = rows.integer(0, 0) == 0;
    if (rows.integer(0, 0) > 0)
        return true;
    // the next place is worked out by the engine in the same statement
    return ledger.execute(QStringLiteral("INSERT INTO tWatch (GP,GPName,Seq) SELECT %1,%2,"
                                         "IFNULL(MAX(Seq),0)+1 FROM tWatch")
                              .arg(code, sqlLiteral(item.name)),
                          error);
}

bool removeFromWatchlist(Ledger &ledger, const QString &code, QString *error)
{
    return ledger.execute(QStringLiteral("DELETE FROM tWatch WHERE GP=") +
                              sqlLiteral(trimText(code).toLower()),
                          error);
}

} // namespace yanlan
