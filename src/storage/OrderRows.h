#pragma once

#include "storage/Ledger.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace yanlan {

// A row of tOrder that the program cannot place: an account other than 1–3, a side or state
// outside their values, a quantity that is no whole number above 0, a frozen amount that is no
// number from 0 up, a price that is no number above 0, a day that is no 'yyyy-MM-dd' date, or a
// code that is no Shanghai or Shenzhen code. Such a row is never filled, lapsed, cancelled or
// counted in what is frozen; it is reported and left for the user.
struct UnplaceableOrder
{
    qint64 id = 0;      // OrderID
    QString account;    // the Code column as stored, quoted as SQLite quotes it
    QString code;       // GP as stored, shortened when long
    QStringList faults; // what is wrong, one text a column

    // "委托 12: 账户 9 不存在(只有账户 1、2、3);..."
    QString describe() const;
};

// The condition a row of tOrder meets when the program can act on it, on the columns of the
// table named `alias` (unqualified when empty), for the WHERE clause of any statement on tOrder.
QString placeableOrderCondition(const QString &alias = QString());

// The condition that `column` holds a day of the calendar as 'yyyy-MM-dd', as the ledger keeps
// days (tOrder, tDaily, tDayStart).
QString ledgerDayCondition(const QString &column);

// The condition that `column` holds a code the quote service can be asked about: Shanghai or
// Shenzhen and six digits (isQuotableCode), in either case as the ledger's columns compare.
QString quotableCodeCondition(const QString &column);

// Every row of tOrder that the program cannot place, by OrderID; false with the engine's message
// when they could not be read. A ledger without tOrder has none.
bool readUnplaceableOrders(Ledger &ledger, QVector<UnplaceableOrder> *orders, QString *error);

// The one message that tells the user of the rows at start: begins with "对不起,", one line a row
// for the first twenty, then how many more there are.
QString unplaceableOrdersMessage(const QVector<UnplaceableOrder> &orders);

// A value of a row as a message shows it: as SQLite quotes it ('text', NULL, 12.5), a long text
// cut to its first characters with the full length told.
QString shownValue(const QVariant &quoted);

} // namespace yanlan
