#pragma once

#include "storage/Ledger.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace yanlan {

// One security on the watchlist.
struct WatchItem
{
    QString code; // prefixed, "sh600000"
    QString name; // as it was when added
};

// The watchlist in the order the user gave. A row whose code is not an exchange prefix and six
// digits (a damaged ledger) is left out, and its code goes to *unusable. False with the
// engine's message.
bool loadWatchlist(Ledger &ledger, QVector<WatchItem> &items, QString *error,
                   QStringList *unusable = nullptr);

// Puts the security at the end of the list; a security already on it stays where it is
// (*added false). False with the engine's message (or, for a code that is not an exchange
// prefix and six digits, a message of ours), and nothing written.
bool addToWatchlist(Ledger &ledger, const WatchItem &item, bool *added, QString *error);

// Takes the security off the list. False with the engine's message.
bool removeFromWatchlist(Ledger &ledger, const QString &code, QString *error);

} // namespace yanlan
