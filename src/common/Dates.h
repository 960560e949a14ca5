#pragma once

#include <QDate>
#include <QString>

namespace yanlan {

QString yyyymmdd(const QDate &date);

// How the ledger writes a moment: "2026-03-31 10:15:00".
inline const QString LedgerTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// How the ledger writes a day (tDaily, tDayStart, tDayClose, tOrder): "2026-03-31".
inline const QString LedgerDayFormat = QStringLiteral("yyyy-MM-dd");

// First day of the default history range: one calendar month back, plus one day.
QDate historyRangeBegin(const QDate &today);

} // namespace yanlan
