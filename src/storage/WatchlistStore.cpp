#include "WatchlistStore.h"

#include "common/SecurityCode.h"
#include "common/Text.h"

namespace yanlan {

bool loadWatchlist(Ledger &ledger, QVector<WatchItem> &items, QString *error, QStringList *unusable)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT GP,GPName FROM tWatch ORDER BY Seq"), rows, error))
        return false;
    items.clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString code = rows.text(r, 0).toLower();
        if (isQuotableCode(code))
            items.append(WatchItem{code, rows.text(r, 1)});
        else if (unusable)
            *unusable << code;
    }
    return true;
}

bool addToWatchlist(Ledger &ledger, const WatchItem &item, bool *added, QString *error)
{
    const QString plain = trimText(item.code).toLower();
    if (!isQuotableCode(plain)) {
        if (error)
            *error = QStringLiteral("%1 不是证券代码(交易所前缀和六位数字)").arg(shownCode(plain));
        return false;
    }
    const QString code = sqlLiteral(plain);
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
