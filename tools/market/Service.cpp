#include "Service.h"

#include <httplib.h>

#include <QRandomGenerator>

#include <algorithm>

namespace market {

namespace {

const char kJavascript[] = "application/javascript; charset=GBK";
const char kJson[] = "application/json; charset=utf-8";
const char kText[] = "text/plain; charset=utf-8";

constexpr int kDefaultDays = 250;
constexpr int kMostDays = 1000;

QByteArray malformedAnswer(const QString &code, const QString &fields, Malformed kind)
{
    switch (kind) {
    case Malformed::NoQuote: return quoteLine(code, fields).replace('"', QByteArray());
    case Malformed::Short: return quoteLine(code, fields.section(QLatin1Char(','), 0, 9));
    case Malformed::Empty: return {};
    case Malformed::Garbage: {
        QByteArray bytes(64 + int(QRandomGenerator::global()->bounded(192)), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(QRandomGenerator::global()->bounded(256));
        return bytes;
    }
    }
    return {};
}

// an amount in thousandths as a JSON number with 2 or 3 decimals (exact: prices and
// turnover of a security are whole multiples of its tick's thousandths)
void appendNumber(std::string &out, std::int64_t thousandths, int decimals)
{
    char buf[40];
    const long long v = thousandths;
    if (decimals == 3)
        std::snprintf(buf, sizeof buf, "%lld.%03lld", v / 1000, v % 1000);
    else
        std::snprintf(buf, sizeof buf, "%lld.%02lld", v / 1000, v % 1000 / 10);
    out += buf;
}

void appendString(std::string &out, const QString &text)
{
    out += '"';
    for (char c : text.toStdString()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

bool Service::failed(const QString &code, httplib::Response &res) const
{
    const auto failure = m_faults.failures.constFind(code.toLower());
    if (failure == m_faults.failures.constEnd())
        return false;
    res.status = *failure;
    res.set_content(
        QStringLiteral("simulated failure %1 for %2\n").arg(*failure).arg(code).toStdString(),
        kText);
    return true;
}

void Service::quotes(const httplib::Request &req, httplib::Response &res) const
{
    const QStringList codes =
        QString::fromStdString(req.matches[1].str()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &code : codes) {
        if (failed(code, res))
            return;
    }
    const Moment now = m_engine.now();
    QByteArray body;
    for (const QString &code : codes) {
        const Security *s = m_universe.find(code.toLower());
        const QString fields = s ? quoteFields(*s, m_engine.quote(*s, now)) : QString();
        const auto broken = m_faults.malformed.constFind(code.toLower());
        body += broken != m_faults.malformed.constEnd() ? malformedAnswer(code, fields, *broken)
                                                        : quoteLine(code, fields);
    }
    res.set_content(body.constData(), size_t(body.size()), kJavascript);
}

void Service::listPage(httplib::Response &res) const
{
    struct Row
    {
        const Security *s;
        Quote q;
        std::int64_t change;
    };
    const Moment now = m_engine.now();
    std::vector<Row> rows;
    rows.reserve(m_universe.all().size());
    for (const Security &s : m_universe.all()) {
        Quote q = m_engine.quote(s, now);
        rows.push_back({&s, q, q.changeBasisPoints()});
    }
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.change != b.change ? a.change > b.change : a.s->code < b.s->code;
    });

    QString html;
    html.reserve(int(rows.size()) * 120 + 1024);
    html +=
        QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<title>所有股票</title>\n<style>\n"
                       "body{font-family:sans-serif;margin:1em}table{border-collapse:collapse}"
                       "th,td{padding:2px 10px;border-bottom:1px solid #ddd}td.n{text-align:right}"
                       "td.up{color:#c00}td.down{color:#080}\n"
                       "</style>\n</head>\n<body>\n<h1>所有股票</h1>\n");
    html += QStringLiteral("<p>%1 只证券，按涨跌幅排序，%2</p>\n")
                .arg(rows.size())
                .arg(now.stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    html += QStringLiteral("<table id=\"stocks\">\n<thead><tr><th>代码</th><th>名称</th>"
                           "<th>最新价</th><th>涨跌幅%</th></tr></thead>\n<tbody>\n");
    std::string number;
    for (const Row &r : rows) {
        // a suspended security shows its last close and no change
        const std::int64_t price = r.q.suspended ? r.q.prevClose : r.q.price;
        const char *cls = r.change > 0 ? "n up" : r.change < 0 ? "n down" : "n";
        const std::int64_t absChange = r.change < 0 ? -r.change : r.change;
        number.clear();
        appendNumber(number, price, r.s->decimals());
        html += QStringLiteral("<tr><td>%1</td><td>%2</td><td class=\"n\">%3</td><td "
                               "class=\"%4\">%5%6.%7</td></tr>\n")
                    .arg(r.s->code, r.s->name.toHtmlEscaped(), QString::fromStdString(number),
                         QLatin1String(cls), r.change < 0 ? QStringLiteral("-") : QString())
                    .arg(absChange / 100)
                    .arg(absChange % 100, 2, 10, QLatin1Char('0'));
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    res.set_content(html.toStdString(), "text/html; charset=utf-8");
}

const Security *Service::historySecurity(const httplib::Request &req, httplib::Response &res) const
{
    const QString code = QString::fromStdString(req.get_param_value("code"));
    if (code.isEmpty()) {
        res.status = 400;
        res.set_content("missing code\n", kText);
        return nullptr;
    }
    if (failed(code, res))
        return nullptr;
    const Security *s = m_universe.find(code.toLower());
    if (!s) {
        res.status = 404;
        res.set_content("unknown code\n", kText);
    }
    return s;
}

bool Service::daysAsked(const httplib::Request &req, httplib::Response &res, int *days) const
{
    *days = kDefaultDays;
    if (!req.has_param("days"))
        return true;
    bool ok = false;
    *days = QString::fromStdString(req.get_param_value("days")).toInt(&ok);
    if (!ok || *days < 1 || *days > kMostDays) {
        res.status = 400;
        res.set_content("days must be a whole number from 1 to 1000\n", kText);
        return false;
    }
    return true;
}

void Service::dailyHistory(const httplib::Request &req, httplib::Response &res) const
{
    int days = 0;
    if (!daysAsked(req, res, &days))
        return;
    const Security *s = historySecurity(req, res);
    if (!s)
        return;
    const std::vector<DayBar> bars = m_engine.dailyBars(*s, m_engine.now(), days);
    const int d = s->decimals();
    std::string out;
    out.reserve(bars.size() * 140 + 100);
    out += "{\"code\":";
    appendString(out, s->code);
    out += ",\"name\":";
    appendString(out, s->name);
    out += ",\"rows\":[";
    char buf[64];
    for (size_t i = 0; i < bars.size(); ++i) {
        const DayBar &b = bars[i];
        out += i ? ",{\"day\":\"" : "{\"day\":\"";
        out += b.day.toString(Qt::ISODate).toStdString();
        out += "\",\"open\":";
        appendNumber(out, b.open, d);
        out += ",\"high\":";
        appendNumber(out, b.high, d);
        out += ",\"low\":";
        appendNumber(out, b.low, d);
        out += ",\"close\":";
        appendNumber(out, b.close, d);
        std::snprintf(buf, sizeof buf,
                      ",\"volume\":%lld,\"turnover\":", static_cast<long long>(b.volume));
        out += buf;
        appendNumber(out, b.turnover, d);
        std::snprintf(buf, sizeof buf, ",\"factor\":%.8g}", b.factor);
        out += buf;
    }
    out += "]}\n";
    res.set_content(out, kJson);
}

void Service::events(const httplib::Request &req, httplib::Response &res) const
{
    int days = 0;
    if (!daysAsked(req, res, &days))
        return;
    const Security *s = historySecurity(req, res);
    if (!s)
        return;
    const std::vector<EventRecord> records = m_engine.events(*s, m_engine.now(), days);
    std::string out = "{\"code\":";
    appendString(out, s->code);
    out += ",\"name\":";
    appendString(out, s->name);
    out += ",\"events\":[";
    char buf[160];
    for (size_t i = 0; i < records.size(); ++i) {
        const EventRecord &r = records[i];
        const Entitlement &e = r.event.entitlement;
        out += i ? ",{" : "{";
        for (const auto &[key, date] : {std::pair{"recordDate", r.recordDate},
                                        {"exDate", r.exDate},
                                        {"payDate", r.payDate},
                                        {"listingDate", r.listingDate}}) {
            std::snprintf(buf, sizeof buf, "\"%s\":\"%s\",", key,
                          date.toString(Qt::ISODate).toUtf8().constData());
            out += buf;
        }
        std::snprintf(buf, sizeof buf,
                      "\"mark\":\"%s\",\"bonusPer10\":%lld,\"transferPer10\":%lld,"
                      "\"rightsPer10\":%lld,\"cashPer10\":",
                      exMarkText(exMarkOf(e)), static_cast<long long>(e.bonusPer10),
                      static_cast<long long>(e.transferPer10),
                      static_cast<long long>(e.rightsPer10));
        out += buf;
        appendNumber(out, e.cashPer10, 3);
        out += ",\"rightsPrice\":";
        appendNumber(out, e.rightsPrice, s->decimals());
        out += ",\"prevClose\":";
        if (r.settled)
            appendNumber(out, r.lastClose, s->decimals());
        else
            out += "null";
        out += ",\"reference\":";
        if (r.settled)
            appendNumber(out, r.reference, s->decimals());
        else
            out += "null";
        out += '}';
    }
    out += "]}\n";
    res.set_content(out, kJson);
}

void Service::minuteHistory(const httplib::Request &req, httplib::Response &res) const
{
    const Security *s = historySecurity(req, res);
    if (!s)
        return;
    const MinuteSeries series = m_engine.minutes(*s, m_engine.now());
    const int d = s->decimals();
    std::string out;
    out.reserve(series.rows.size() * 80 + 100);
    out += "{\"code\":";
    appendString(out, s->code);
    out += ",\"date\":\"";
    out += series.date.toString(Qt::ISODate).toStdString();
    out += "\",\"prevClose\":";
    appendNumber(out, series.prevClose, d);
    out += ",\"rows\":[";
    char buf[64];
    for (size_t i = 0; i < series.rows.size(); ++i) {
        const MinuteRow &r = series.rows[i];
        out += i ? ",{\"time\":\"" : "{\"time\":\"";
        out += m_engine.session().minuteLabel(r.minute).toStdString();
        out += "\",\"price\":";
        appendNumber(out, r.price, d);
        std::snprintf(buf, sizeof buf,
                      ",\"volume\":%lld,\"turnover\":", static_cast<long long>(r.volume));
        out += buf;
        appendNumber(out, r.turnover, d);
        out += '}';
    }
    out += "]}\n";
    res.set_content(out, kJson);
}

} // namespace market
