#pragma once

#include "storage/Ledger.h"

#include <QString>
#include <QVector>

namespace yanlan {

// One security on the watchlist.
struct WatchItem
{
    QString code; // prefixed, "sh600000"
    QString name; // as it was when added
};

// The watchlist in the order the user gave. False with the engine's message.
bool loadWatchlist(Ledger &ledger, QVector<WatchItem> &items, QString *error);

// Puts the security at the end of the list; a security already on it stays where it is
// (*added false). False with the engine's message, and nothing written.
bool addToWatchlist(Ledger &ledger, const WatchItem &item, bool *added, QString *error);

// Takes the security off the list. False with the engine's message.
bool removeFromWatchlist(Ledger &ledger, const QString &code, QString *error);

} // namespace yanlan
