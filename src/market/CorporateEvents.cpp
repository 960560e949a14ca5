#include "CorporateEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace yanlan {

namespace {

constexpr double MostCashPer10 = 10000;
constexpr int MostSharesPer10 = 100;

QDate dateOf(const QJsonObject &o, const char *key)
{
    return QDate::fromString(o.value(QLatin1String(key)).toString(), QStringLiteral("yyyy-MM-dd"));
}

// a number in [0, most], or -1
double amountOf(const QJsonObject &o, const char *key, double most)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isNull() || v.isUndefined())
        return 0;
    if (!v.isDouble())
        return -1;
    const double d = v.toDouble();
    return std::isfinite(d) && d >= 0 && d <= most ? d : -1;
}

bool readEvent(const QJsonObject &o, CorporateEvent *e, QString *problem)
{
    e->recordDate = dateOf(o, "recordDate");
    e->exDate = dateOf(o, "exDate");
    e->payDate = dateOf(o, "payDate");
    e->listingDate = dateOf(o, "listingDate");
    if (!e->recordDate.isValid() || !e->exDate.isValid() || e->exDate <= e->recordDate ||
        !e->payDate.isValid() || e->payDate < e->exDate || !e->listingDate.isValid() ||
        e->listingDate < e->exDate) {
        *problem = QStringLiteral("dates out of order");
        return false;
    }
    e->cashPer10 = amountOf(o, "cashPer10", MostCashPer10);
    const double bonus = amountOf(o, "bonusPer10", MostSharesPer10);
    const double transfer = amountOf(o, "transferPer10", MostSharesPer10);
    e->prevClose = amountOf(o, "prevClose", 1e6);
    e->reference = amountOf(o, "reference", 1e6);
    if (e->cashPer10 < 0 || bonus < 0 || transfer < 0 || bonus != std::floor(bonus) ||
        transfer != std::floor(transfer) || e->prevClose < 0 || e->reference < 0) {
        *problem = QStringLiteral("amount out of range");
        return false;
    }
    e->bonusPer10 = int(bonus);
    e->transferPer10 = int(transfer);
    if (e->cashPer10 == 0 && e->bonusPer10 == 0 && e->transferPer10 == 0) {
        *problem = QStringLiteral("an event that gives nothing");
        return false;
    }
    return true;
}

} // namespace

bool parseCorporateEvents(const QByteArray &json, const QString &prefixedCode,
                          QList<CorporateEvent> *events, QString *problem)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (!doc.isObject()) {
        *problem = error.error != QJsonParseError::NoError ? error.errorString()
                                                           : QStringLiteral("not an object");
        return false;
    }
    const QJsonObject object = doc.object();
    if (object.value(QLatin1String("code")).toString().compare(prefixedCode, Qt::CaseInsensitive)) {
        *problem = QStringLiteral("the reply is about another code");
        return false;
    }
    const QJsonValue list = object.value(QLatin1String("events"));
    if (!list.isArray()) {
        *problem = QStringLiteral("no events array");
        return false;
    }
    QList<CorporateEvent> read;
    for (const QJsonValue &v : list.toArray()) {
        CorporateEvent e;
        e.code = prefixedCode;
        if (!v.isObject() || !readEvent(v.toObject(), &e, problem)) {
            if (!v.isObject())
                *problem = QStringLiteral("an event is not an object");
            return false;
        }
        if (!read.isEmpty() && e.recordDate <= read.constLast().recordDate) {
            *problem = QStringLiteral("events not in date order");
            return false;
        }
        read.append(e);
    }
    *events = std::move(read);
    return true;
}

} // namespace yanlan
