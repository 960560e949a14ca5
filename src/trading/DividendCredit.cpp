#include "DividendCredit.h"

#include "FeeRecord.h"
#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "common/TradeSide.h"

#include <QDateTime>

#include <cmath>

namespace yanlan {

namespace {

QString isoDate(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

// One credit to write: an account's part of one kind of an event.
struct Credit
{
    AccountCode account{1};
    const CorporateEvent *event = nullptr;
    DividendKind kind = DividendKind::Cash;
    double per10 = 0;
    QDate due;
};

QString creditKey(const Credit &c)
{
    return QStringLiteral(" WHERE Code=") + c.account.digitText() + QStringLiteral(" AND GP=") +
           sqlLiteral(c.event->code) + QStringLiteral(" AND RecordDate=") +
           sqlLiteral(isoDate(c.event->recordDate)) + QStringLiteral(" AND Kind=") +
           QString::number(int(c.kind));
}

// The name the account's journal last gave the security.
QString journalName(Ledger &ledger, const Credit &c, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT GPName FROM tJXC WHERE Code=") +
                           c.account.digitText() + QStringLiteral(" AND GP=") +
                           sqlLiteral(c.event->code) +
                           QStringLiteral(" ORDER BY AutoID DESC LIMIT 1"),
                       rows, error))
        return {};
    return rows.isEmpty() ? QString() : rows.text(0, 0);
}

QString creditRowStatement(const Credit &c, const QString &name, qint64 held, qint64 quantity,
                           double amount)
{
    return QStringLiteral("INSERT INTO tDividend (Code,GP,GPName,Kind,RecordDate,ExDate,Due,Held,"
                          "Per10,Quantity,Amount,Booked) VALUES (") +
           c.account.digitText() + QLatin1Char(',') + sqlLiteral(c.event->code) + QLatin1Char(',') +
           sqlLiteral(name) + QLatin1Char(',') + QString::number(int(c.kind)) + QLatin1Char(',') +
           sqlLiteral(isoDate(c.event->recordDate)) + QLatin1Char(',') +
           sqlLiteral(isoDate(c.event->exDate)) + QLatin1Char(',') + sqlLiteral(isoDate(c.due)) +
           QLatin1Char(',') + QString::number(held) + QLatin1Char(',') + formatShort(c.per10, 4) +
           QLatin1Char(',') + QString::number(quantity) + QLatin1Char(',') + formatShort(amount) +
           QLatin1Char(',') +
           sqlLiteral(
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) +
           QLatin1Char(')');
}

// The shares join the position; its cost price falls so that the total stays.
bool addShares(Ledger &ledger, const Credit &c, qint64 quantity, QString *error)
{
    const QString where = QStringLiteral(" WHERE CODE=") + c.account.digitText() +
                          QStringLiteral(" AND GP=") + sqlLiteral(c.event->code);
    LedgerRows held;
    if (!ledger.select(QStringLiteral("SELECT SL,CBJ FROM tStore") + where, held, error))
        return false;
    if (held.isEmpty())
        return ledger.execute(QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (") +
                                  c.account.digitText() + QLatin1Char(',') +
                                  sqlLiteral(c.event->code) + QLatin1Char(',') +
                                  QString::number(quantity) + QStringLiteral(",0)"),
                              error);
    const qint64 before = std::max<qint64>(0, held.integer(0, 0));
    const double cost = held.number(0, 1) * double(before) / double(before + quantity);
    return ledger.execute(QStringLiteral("UPDATE tStore SET SL=") +
                              QString::number(before + quantity) + QStringLiteral(",CBJ=") +
                              formatShort(cost, CostPriceDecimals) + where,
                          error);
}

enum class CreditResult { Written, Nothing, Failed };

CreditResult writeCredit(Ledger &ledger, const Credit &c, DividendCredits *done, QString *error)
{
    LedgerTransaction transaction(ledger);
    if (!transaction.begin(error))
        return CreditResult::Failed;
    LedgerRows existing;
    if (!ledger.select(QStringLiteral("SELECT ID FROM tDividend") + creditKey(c), existing, error))
        return CreditResult::Failed;
    if (!existing.isEmpty())
        return CreditResult::Nothing; // credited before: the transaction rolls back empty
    qint64 held = 0;
    if (!readHeldAtClose(ledger, c.account, c.event->code, c.event->recordDate, &held, error))
        return CreditResult::Failed;
    if (held <= 0)
        return CreditResult::Nothing;
    const QString name = journalName(ledger, c, error);
    const bool cash = c.kind == DividendKind::Cash;
    const double amount = cash ? roundTo2(double(held) * c.per10 / 10.0) : 0;
    const qint64 quantity = cash ? 0 : qint64(std::floor(double(held) * c.per10 / 10.0 + 1e-9));
    if ((cash && amount < 0.01) || (!cash && quantity <= 0))
        return CreditResult::Nothing;
    if (!ledger.execute(creditRowStatement(c, name, held, quantity, amount), error))
        return CreditResult::Failed;
    const bool written =
        cash ? ledger.execute(QStringLiteral("UPDATE tAccount SET YE=IIF(YE IS NULL,0,YE)+") +
                                  formatShort(amount) + QStringLiteral(" WHERE CODE=") +
                                  c.account.digitText(),
                              error)
             : addShares(ledger, c, quantity, error);
    if (!written || !transaction.commit(error))
        return CreditResult::Failed;
    if (cash) {
        ++done->cashRows;
        done->cash += amount;
    } else {
        ++done->shareRows;
        done->shares += quantity;
    }
    return CreditResult::Written;
}

} // namespace

bool readHeldAtClose(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                     const QDate &day, qint64 *held, QString *error)
{
    const QString code = sqlLiteral(prefixedCode);
    LedgerRows rows;
    if (!ledger.select(
            QStringLiteral("SELECT (SELECT IFNULL(SUM(IIF(flag=%1,1,-1)*IFNULL(sl,0)),0) FROM tJXC"
                           " WHERE Code=%2 AND GP=%3 AND flag IN (%1,%4)"
                           " AND format(dtDate,\"yyyymmdd\")<=%5),"
                           " (SELECT IFNULL(SUM(Quantity),0) FROM tDividend"
                           " WHERE Code=%2 AND GP=%3 AND Kind IN (2,3) AND Due<=%6)")
                .arg(journalFlagText(TradeSide::Buy), account.digitText(), code,
                     journalFlagText(TradeSide::Sell), sqlLiteral(yyyymmdd(day)),
                     sqlLiteral(isoDate(day))),
            rows, error))
        return false;
    *held = rows.integer(0, 0) + rows.integer(0, 1);
    return true;
}

DividendCredits creditCorporateEvents(Ledger &ledger, const QList<CorporateEvent> &events,
                                      const QDate &today)
{
    DividendCredits done;
    for (const CorporateEvent &e : events) {
        const Credit kinds[] = {
            {AccountCode(1), &e, DividendKind::Cash, e.cashPer10, e.payDate},
            {AccountCode(1), &e, DividendKind::Bonus, double(e.bonusPer10), e.listingDate},
            {AccountCode(1), &e, DividendKind::Transfer, double(e.transferPer10), e.listingDate},
        };
        for (Credit c : kinds) {
            if (c.per10 <= 0 || !c.due.isValid() || c.due > today)
                continue;
            for (AccountCode account : AccountCode::all()) {
                c.account = account;
                QString error;
                if (writeCredit(ledger, c, &done, &error) == CreditResult::Failed) {
                    ++done.failures;
                    done.error = error;
                }
            }
        }
    }
    return done;
}

} // namespace yanlan
