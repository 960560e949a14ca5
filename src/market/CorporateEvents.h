#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace yanlan {

// A dividend or bonus issue as the quote service announces it (/events): what 10 shares held
// at the record date's close receive, and when.
struct CorporateEvent
{
    QString code;          // prefixed, "sh600000"
    QDate recordDate;      // 股权登记日
    QDate exDate;          // 除权除息日
    QDate payDate;         // 现金红利发放日
    QDate listingDate;     // the new shares' first day of trading
    double cashPer10 = 0;  // yuan before tax (派)
    int bonusPer10 = 0;    // 送股
    int transferPer10 = 0; // 转增
    double prevClose = 0;  // the record date's close; 0 before the ex-date
    double reference = 0;  // the ex-date's previous close; 0 before the ex-date

    double cashPerShare() const { return cashPer10 / 10.0; }
};

// Reads a /events reply about prefixedCode, oldest first; false with what is wrong with it.
// Events without a valid record date, ex-date after it, pay and listing dates not before the
// ex-date, or with amounts out of range make the whole reply unbelievable.
bool parseCorporateEvents(const QByteArray &json, const QString &prefixedCode,
                          QList<CorporateEvent> *events, QString *problem);

} // namespace yanlan
