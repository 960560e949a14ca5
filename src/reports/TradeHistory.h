#pragma once

#include "common/AccountCode.h"
#include "common/Seams.h"
#include "common/TradeSide.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace yanlan {

// What the history page asks for. A null date is a field left empty.
struct HistoryFilter
{
    QDate begin;
    QDate end;
    std::optional<TradeSide> direction; // none: either side
    QString text;                       // part of a code or a name
};

// The direction the page's drop-down text stands for: a buy for "买入", a sell for "卖出",
// else none.
std::optional<TradeSide> historyDirection(const QString &choice);

// One journal row of tJXC. A history can hold a million of them: the texts of one stock
// are shared by its rows, and the trade time is kept as the wall-clock date and time the
// ledger stores, without a time zone.
struct HistoryRow
{
    qint64 autoId = 0;
    QString gp;
    QString gpName;
    QDate date; // dtDate; null when the ledger holds none
    QTime time;
    std::optional<TradeSide> side; // none for a journal flag other than 1 and 2
    qint64 sl = 0;
    double dj = 0;
    double je = 0;
    std::optional<double> cbj; // none when the ledger holds NULL
    std::optional<double> sy; // profit of a sell, (dj − cbj) × sl less its costs, to two decimals
    std::optional<double> fee; // the trade's costs from tFee; none for a trade without
    int creditKind = 0; // a row of tDividend: 1 红利, 2 送股, 3 转增; 0 for a journal row

    QDateTime dateTime() const { return QDateTime(date, time); }
};

} // namespace yanlan

// Moved in memory as bytes: a history of a million rows then grows in place, without a
// second copy while it grows.
Q_DECLARE_TYPEINFO(yanlan::HistoryRow, Q_RELOCATABLE_TYPE);

namespace yanlan {

struct HistoryResult
{
    bool opened = false;
    QVector<HistoryRow> rows;
};

// SELECT * FROM tJXC WHERE CODE=d ... ORDER BY dtDate,AutoID for the filter. With
// costs, each row also carries its tFee costs as FY.
QString historyStatement(AccountCode account, const HistoryFilter &filter, bool withCosts = false);

// The account's journal rows the filter picks, oldest first. A failed read is reported
// through the prompter and gives no rows. With costs (an account that trades or traded
// by the rules) each row has its costs and a sale's profit is net of them.
HistoryResult queryHistory(AccountCode account, const HistoryFilter &filter, Ledger &ledger,
                           Prompter &prompter, bool withCosts = false);

} // namespace yanlan
