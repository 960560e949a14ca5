#include "HistoryReplies.h"

#include "TestQuoteServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace yanlan::test {

QByteArray dailyHistoryJson(const QString &prefixedCode, const QString &name,
                            const QVector<DailyBar> &rows)
{
    QJsonArray array;
    for (const DailyBar &bar : rows) {
        QJsonObject row{{QStringLiteral("day"), bar.day.toString(QStringLiteral("yyyy-MM-dd"))},
                        {QStringLiteral("open"), bar.open},
                        {QStringLiteral("high"), bar.high},
                        {QStringLiteral("low"), bar.low},
                        {QStringLiteral("close"), bar.close},
                        {QStringLiteral("volume"), bar.volume},
                        {QStringLiteral("turnover"), bar.turnover}};
        // a service with adjustment factors gives each row its own
        if (bar.factor != 1)
            row.insert(QStringLiteral("factor"), bar.factor);
        array.append(row);
    }
    const QJsonObject reply{{QStringLiteral("code"), prefixedCode},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("rows"), array}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray minuteHistoryJson(const QString &prefixedCode, const QDate &date, double prevClose,
                             const QVector<MinuteBar> &rows)
{
    QJsonArray array;
    for (const MinuteBar &bar : rows)
        array.append(
            QJsonObject{{QStringLiteral("time"), bar.time.toString(QStringLiteral("HH:mm"))},
                        {QStringLiteral("price"), bar.price},
                        {QStringLiteral("volume"), bar.volume},
                        {QStringLiteral("turnover"), bar.turnover}});
    const QJsonObject reply{{QStringLiteral("code"), prefixedCode},
                            {QStringLiteral("date"), date.toString(QStringLiteral("yyyy-MM-dd"))},
                            {QStringLiteral("prevClose"), prevClose},
                            {QStringLiteral("rows"), array}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QVector<DailyBar> sampleDays(int count, const QDate &today, double lastClose)
{
    QVector<QDate> days;
    for (QDate day = today.addDays(-1); days.size() < count; day = day.addDays(-1))
        if (day.dayOfWeek() <= 5)
            days.prepend(day);
    // closes walk back from the last one in steps of 1 % up or down
    QVector<double> closes(count);
    double close = lastClose;
    for (int i = count - 1; i >= 0; --i) {
        closes[i] = std::round(close * 100) / 100;
        close = close / ((i % 3 == 0) ? 0.99 : 1.01);
    }
    QVector<DailyBar> rows;
    for (int i = 0; i < count; ++i) {
        DailyBar bar;
        bar.day = days.at(i);
        bar.close = closes.at(i);
        bar.open = i > 0 ? closes.at(i - 1) : closes.at(i);
        bar.high = std::round(std::max(bar.open, bar.close) * 101) / 100;
        bar.low = std::round(std::min(bar.open, bar.close) * 99) / 100;
        bar.volume = 100000.0 * (1 + i % 7);
        bar.turnover = std::round(bar.volume * bar.close * 100) / 100;
        rows << bar;
    }
    return rows;
}

QString dailyTarget(const QString &prefixedCode, int days)
{
    return QStringLiteral("/kline?code=%1&days=%2").arg(prefixedCode).arg(days);
}

QString minuteTarget(const QString &prefixedCode)
{
    return QStringLiteral("/minute?code=%1").arg(prefixedCode);
}

QString chartQuoteReply(const QString &prefixedCode, const QString &name, double open,
                        double prevClose, double price, double high, double low, double volume,
                        double turnover, const QDateTime &at)
{
    auto number = [](double value) { return QString::number(value, 'f', 3); };
    QString reply =
        quoteReply(prefixedCode, {name, number(open), number(prevClose), number(price),
                                  number(high), number(low), number(price), number(price),
                                  QString::number(volume, 'f', 0), number(turnover)});
    return reply.replace(QStringLiteral("2024-01-05,15:00:00"),
                         at.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss")));
}

} // namespace yanlan::test
