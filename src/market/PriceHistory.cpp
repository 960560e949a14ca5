#include "PriceHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace yanlan {

namespace {

// Reads the members of one object, remembering the first thing wrong with them.
class FieldReader
{
public:
    FieldReader(const QJsonObject &object, QString where)
        : m_object(object), m_where(std::move(where))
    {
    }

    double number(const char *key, double minimum, double maximum)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined()) {
            fail(QStringLiteral("no %1").arg(QLatin1String(key)));
            return 0;
        }
        if (!value.isDouble()) {
            fail(QStringLiteral("%1 is not a number").arg(QLatin1String(key)));
            return 0;
        }
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < minimum || number > maximum) {
            fail(QStringLiteral("%1 out of range").arg(QLatin1String(key)));
            return 0;
        }
        return number;
    }

    // A price: a number that isBelievablePrice.
    double price(const char *key)
    {
        const double value = number(key, -MaxHistoryPrice, MaxHistoryPrice);
        if (ok() && !isBelievablePrice(value)) {
            fail(QStringLiteral("%1 out of range").arg(QLatin1String(key)));
            return 0;
        }
        return value;
    }

    QString text(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isString()) {
            fail(value.isUndefined() ? QStringLiteral("no %1").arg(QLatin1String(key))
                                     : QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
            return {};
        }
        return value.toString();
    }

    void fail(const QString &problem)
    {
        if (m_problem.isEmpty())
            m_problem = m_where + problem;
    }

    bool ok() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

private:
    QJsonObject m_object;
    QString m_where;
    QString m_problem;
};

// The reply's object and its rows, once both are there and the code is the one asked for.
bool openReply(const QByteArray &json, const QString &prefixedCode, QJsonObject *object,
               QJsonArray *rows, QString *problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("not JSON: %1 at %2").arg(error.errorString()).arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        *problem = QStringLiteral("the reply is not an object");
        return false;
    }
    *object = document.object();
    FieldReader reader(*object, QString());
    const QString code = reader.text("code");
    if (!reader.ok()) {
        *problem = reader.problem();
        return false;
    }
    if (code.compare(prefixedCode, Qt::CaseInsensitive) != 0) {
        *problem = QStringLiteral("the reply is about %1").arg(code.left(20));
        return false;
    }
    const QJsonValue rowsValue = object->value(QLatin1String("rows"));
    if (!rowsValue.isArray()) {
        *problem = rowsValue.isUndefined() ? QStringLiteral("no rows")
                                           : QStringLiteral("rows is not a list");
        return false;
    }
    *rows = rowsValue.toArray();
    return true;
}

QString rowPlace(qsizetype index)
{
    return QStringLiteral("row %1: ").arg(index + 1);
}

} // namespace

bool parseDailyHistory(const QByteArray &json, const QString &prefixedCode, int maxRows,
                       DailyHistory *history, QString *problem)
{
    QJsonObject object;
    QJsonArray rows;
    if (!openReply(json, prefixedCode, &object, &rows, problem))
        return false;

    DailyHistory read;
    read.code = prefixedCode;
    const QJsonValue name = object.value(QLatin1String("name"));
    if (name.isString())
        read.name = name.toString().left(40);
    read.rows.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            *problem = rowPlace(i) + QStringLiteral("not an object");
            return false;
        }
        FieldReader row(rows.at(i).toObject(), rowPlace(i));
        DailyBar bar;
        const QString day = row.text("day");
        bar.day = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
        if (row.ok() && !bar.day.isValid())
            row.fail(QStringLiteral("day is not a date"));
        bar.open = row.price("open");
        bar.high = row.price("high");
        bar.low = row.price("low");
        bar.close = row.price("close");
        bar.volume = row.number("volume", 0, MaxHistoryVolume);
        bar.turnover = row.number("turnover", 0, MaxHistoryTurnover);
        if (row.ok() && rows.at(i).toObject().contains(QLatin1String("factor")))
            bar.factor = row.number("factor", MinHistoryFactor, MaxHistoryFactor);
        if (row.ok() && (bar.low <= 0 || bar.low > std::min(bar.open, bar.close) ||
                         bar.high < std::max(bar.open, bar.close)))
            row.fail(QStringLiteral("prices do not fit between low and high"));
        if (row.ok() && !read.rows.isEmpty() && bar.day <= read.rows.constLast().day)
            row.fail(QStringLiteral("day not after the row before"));
        if (!row.ok()) {
            *problem = row.problem();
            return false;
        }
        read.rows.append(bar);
    }
    if (maxRows >= 0 && read.rows.size() > maxRows)
        read.rows.remove(0, read.rows.size() - maxRows);
    *history = std::move(read);
    return true;
}

bool parseMinuteHistory(const QByteArray &json, const QString &prefixedCode, MinuteHistory *history,
                        QString *problem)
{
    QJsonObject object;
    QJsonArray rows;
    if (!openReply(json, prefixedCode, &object, &rows, problem))
        return false;

    MinuteHistory read;
    read.code = prefixedCode;
    FieldReader head(object, QString());
    read.date = QDate::fromString(head.text("date"), QStringLiteral("yyyy-MM-dd"));
    if (head.ok() && !read.date.isValid())
        head.fail(QStringLiteral("date is not a date"));
    read.prevClose = head.price("prevClose");
    if (!head.ok()) {
        *problem = head.problem();
        return false;
    }
    // a day has 1,440 minutes; more rows than that cannot all be different minutes
    read.rows.reserve(std::min<qsizetype>(rows.size(), qsizetype{24} * 60));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            *problem = rowPlace(i) + QStringLiteral("not an object");
            return false;
        }
        FieldReader row(rows.at(i).toObject(), rowPlace(i));
        MinuteBar bar;
        const QString time = row.text("time");
        bar.time = QTime::fromString(time, QStringLiteral("HH:mm"));
        if (row.ok() && !bar.time.isValid())
            row.fail(QStringLiteral("time is not HH:mm"));
        bar.price = row.price("price");
        bar.volume = row.number("volume", 0, MaxHistoryVolume);
        bar.turnover = row.number("turnover", 0, MaxHistoryTurnover);
        if (row.ok() && !read.rows.isEmpty() && bar.time <= read.rows.constLast().time)
            row.fail(QStringLiteral("time not after the row before"));
        if (!row.ok()) {
            *problem = row.problem();
            return false;
        }
        read.rows.append(bar);
    }
    *history = std::move(read);
    return true;
}

} // namespace yanlan
