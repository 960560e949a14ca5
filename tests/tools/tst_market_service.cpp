// Runs the real yanlan-market binary on a free local port and checks what it serves.

#include <httplib.h>

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

#include "common/TradingCalendar.h"

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The service under test, stopped with SIGTERM when it goes out of scope.
class Market
{
public:
    ~Market()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(1000);
        }
    }

    // Starts the binary on 127.0.0.1:0 and reads the port from its "listening on" line.
    bool start(const QStringList &extraArgs, QString *error)
    {
        m_process.start(QStringLiteral(YANLAN_MARKET_BIN),
                        QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                            extraArgs);
        if (!m_process.waitForStarted(5000)) {
            *error = m_process.errorString();
            return false;
        }
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000)) {
                *error = QStringLiteral("no listening line; stderr: ") +
                         QString::fromUtf8(m_process.readAllStandardError());
                return false;
            }
        }
        const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
        static const QRegularExpression re(QStringLiteral("^listening on 127\\.0\\.0\\.1:(\\d+)$"));
        const auto m = re.match(line);
        if (!m.hasMatch()) {
            *error = QStringLiteral("unexpected first line: ") + line;
            return false;
        }
        m_port = m.captured(1).toInt();
        return m_port > 0;
    }

    int port() const { return m_port; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    int m_port = 0;
};

struct Answer
{
    int status = 0; // 0 when the request itself failed
    QByteArray body;
    QByteArray contentType;
    QString error; // why the request failed when status is 0
};

Answer get(int port, const QByteArray &path)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(8, 0);
    Answer a;
    if (auto res = client.Get(path.constData())) {
        a.status = res->status;
        a.body = QByteArray::fromStdString(res->body);
        a.contentType = QByteArray::fromStdString(res->get_header_value("Content-Type"));
    } else {
        a.error = QString::fromStdString(httplib::to_string(res.error()));
    }
    return a;
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder gbk("GBK");
    return gbk(bytes);
}

// Fields of a well-formed answer for one code; an error text when the framing is off.
QStringList quoteFields(const QString &code, const QByteArray &body, QString *error)
{
    const QByteArray prefix = "var hq_str_" + code.toLatin1() + "=\"";
    const QByteArray suffix = "\";\n";
    if (!body.startsWith(prefix) || !body.endsWith(suffix) || body.count('\n') != 1) {
        *error = QStringLiteral("bad framing: ") + QString::fromLatin1(body.left(80));
        return {};
    }
    const QString inner =
        fromGbk(body.mid(prefix.size(), body.size() - prefix.size() - suffix.size()));
    return inner.isEmpty() ? QStringList() : inner.split(QLatin1Char(','));
}

// "10.500" → 10500 thousandths; -1 when the text is not an amount with three decimals
qint64 milli(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d{3})$"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() * 1000 + m.captured(2).toLongLong() : -1;
}

// The indices and funds quoted besides the stocks: prefixed code → its row of the list.
struct FundOrIndex
{
    QString name;
    bool index = false;
    double reference = 0;
};
const QHash<QString, FundOrIndex> &fundsAndIndices()
{
    static const QHash<QString, FundOrIndex> list = [] {
        QHash<QString, FundOrIndex> out;
        QFile file(QStringLiteral(YANLAN_FUNDS_LIST));
        if (!file.open(QIODevice::ReadOnly))
            return out;
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> cols = lines[i].split(',');
            if (cols.size() == 4)
                out.insert(QString::fromLatin1(cols[0]),
                           {QString::fromUtf8(cols[1]), cols[2] == "index", cols[3].toDouble()});
        }
        return out;
    }();
    return list;
}

bool isIndex(const QString &code)
{
    const auto it = fundsAndIndices().constFind(code);
    return it != fundsAndIndices().constEnd() && it->index;
}

bool isFund(const QString &code)
{
    const auto it = fundsAndIndices().constFind(code);
    return it != fundsAndIndices().constEnd() && !it->index;
}

// the daily limit of a board: ±20 % ChiNext and STAR, ±10 % the rest
int bandOf(const QString &code)
{
    const QString board = code.left(5);
    return board == QLatin1String("sz300") || board == QLatin1String("sz301") ||
                   board == QLatin1String("sh688") || board == QLatin1String("sh689")
               ? 20
               : 10;
}

// in thousandths; a fund's price moves on 0.001, anything else on 0.01
qint64 tickOf(const QString &code)
{
    return isFund(code) ? 1 : 10;
}

qint64 limitUp(const QString &code, qint64 prev)
{
    const qint64 t = tickOf(code);
    return (prev / t * (100 + bandOf(code)) + 50) / 100 * t;
}

qint64 limitDown(const QString &code, qint64 prev)
{
    const qint64 t = tickOf(code);
    return (prev / t * (100 - bandOf(code)) + 50) / 100 * t;
}

struct Book
{
    QList<qint64> prices, volumes; // only the filled levels, best first
};

// Reads one side of the book (fields first..first+9) and checks it is a filled prefix.
bool readBook(const QStringList &f, int first, Book *book, QString *why)
{
    bool emptySeen = false;
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const qint64 vol = f.at(first + 2 * i).toLongLong(&ok);
        const qint64 price = milli(f.at(first + 2 * i + 1));
        if (!ok || vol < 0 || price < 0) {
            *why = QStringLiteral("unreadable book level at field %1").arg(first + 2 * i);
            return false;
        }
        if ((vol == 0) != (price == 0)) {
            *why = QStringLiteral("half-empty book level at field %1").arg(first + 2 * i);
            return false;
        }
        if (vol == 0) {
            emptySeen = true;
            continue;
        }
        if (emptySeen) {
            *why = QStringLiteral("filled level after an empty one at field %1").arg(first + 2 * i);
            return false;
        }
        book->prices << price;
        book->volumes << vol;
    }
    return true;
}

// Every rule a quote line must keep; returns an empty string when all hold.
QString violations(const QString &code, const QStringList &f)
{
    if (f.size() != 33)
        return QStringLiteral("%1 fields").arg(f.size());
    static const QRegularExpression dateRe(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression timeRe(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}$"));
    if (!dateRe.match(f[30]).hasMatch() || !timeRe.match(f[31]).hasMatch())
        return QStringLiteral("date/time %1 %2").arg(f[30], f[31]);
    if (f[0].isEmpty())
        return QStringLiteral("no name");

    const qint64 tick = tickOf(code);
    qint64 v[7];
    for (int i = 0; i < 7; ++i) {
        v[i] = milli(f[i + 1]);
        if (v[i] < 0 || v[i] % tick != 0)
            return QStringLiteral("field %1 is not a price on the tick: %2")
                .arg(i + 1)
                .arg(f[i + 1]);
    }
    const qint64 open = v[0], prev = v[1], price = v[2], high = v[3], low = v[4], bid = v[5],
                 ask = v[6];
    bool ok = false;
    const qint64 volume = f[8].toLongLong(&ok);
    if (!ok || volume < 0)
        return QStringLiteral("volume %1").arg(f[8]);
    const qint64 turnover = milli(f[9]);
    if (turnover < 0)
        return QStringLiteral("turnover %1").arg(f[9]);
    if (prev <= 0)
        return QStringLiteral("previous close %1").arg(f[2]);

    Book bids, asks;
    QString why;
    if (!readBook(f, 10, &bids, &why) || !readBook(f, 20, &asks, &why))
        return why;
    for (const QList<qint64> &side : {bids.prices, asks.prices}) {
        for (qint64 p : side) {
            if (p % tick != 0)
                return QStringLiteral("book price %1 off the tick").arg(p);
        }
    }

    if (f[32] == QLatin1String("03")) { // suspended: nothing traded, nothing quoted
        if (open || price || high || low || bid || ask || volume || turnover ||
            !bids.prices.isEmpty() || !asks.prices.isEmpty())
            return QStringLiteral("suspended quote with figures");
        return {};
    }
    if (f[32] != QLatin1String("00"))
        return QStringLiteral("status %1").arg(f[32]);

    const qint64 up = limitUp(code, prev), down = limitDown(code, prev);
    if (!(down <= low && low <= std::min(open, price) && std::max(open, price) <= high &&
          high <= up))
        return QStringLiteral("open/price/high/low outside band or order: %1")
            .arg(f.mid(1, 5).join(u' '));
    if (volume <= 0)
        return QStringLiteral("no volume");

    if (isIndex(code))
        return bids.prices.isEmpty() && asks.prices.isEmpty() && bid == 0 && ask == 0
                   ? QString()
                   : QStringLiteral("an index with an order book");

    // the average trade price must lie within the day's range
    if (turnover < volume * low || turnover > volume * high)
        return QStringLiteral("turnover %1 not within volume × [low, high]").arg(f[9]);

    for (qsizetype i = 0; i < bids.prices.size(); ++i) {
        if (bids.prices[i] < down || bids.prices[i] > up ||
            (i > 0 && bids.prices[i] >= bids.prices[i - 1]))
            return QStringLiteral("bid prices out of band or not descending");
    }
    for (qsizetype i = 0; i < asks.prices.size(); ++i) {
        if (asks.prices[i] < down || asks.prices[i] > up ||
            (i > 0 && asks.prices[i] <= asks.prices[i - 1]))
            return QStringLiteral("ask prices out of band or not ascending");
    }
    if (bid != (bids.prices.isEmpty() ? 0 : bids.prices[0]) ||
        ask != (asks.prices.isEmpty() ? 0 : asks.prices[0]))
        return QStringLiteral("bid/ask fields disagree with the book");

    if (price == up) {
        if (!asks.prices.isEmpty() || bids.prices.isEmpty())
            return QStringLiteral("at limit-up the ask side must be empty and bids present");
    } else if (price == down) {
        if (!bids.prices.isEmpty() || asks.prices.isEmpty())
            return QStringLiteral("at limit-down the bid side must be empty and asks present");
    } else {
        if (bids.prices.isEmpty() || asks.prices.isEmpty())
            return QStringLiteral("a side of the book is empty away from the limits");
        if (!(bid < ask && bid <= price && price <= ask))
            return QStringLiteral("price %1 not within bid %2 / ask %3").arg(f[3], f[6], f[7]);
    }
    return {};
}

struct ListRow
{
    QString code, name;
    qint64 price;    // thousandths
    qint64 changeBp; // hundredths of a percent
};

QList<ListRow> parseListPage(const QString &html)
{
    static const QRegularExpression rowRe(
        QStringLiteral("<tr><td>(\\w+)</td><td>([^<]*)</td><td[^>]*>(\\d+\\.\\d\\d\\d?)</"
                       "td><td[^>]*>(-?)(\\d+)\\.(\\d\\d)</td></tr>"));
    QList<ListRow> rows;
    for (auto it = rowRe.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        const qint64 change = m.captured(5).toLongLong() * 100 + m.captured(6).toLongLong();
        QString price = m.captured(3);
        if (price.size() - price.indexOf(QLatin1Char('.')) == 3) // two decimals
            price += QLatin1Char('0');
        rows.append({m.captured(1), m.captured(2), milli(price),
                     m.captured(4).isEmpty() ? change : -change});
    }
    return rows;
}

// Shanghai and Shenzhen rows of the stock list: prefixed code → name.
QHash<QString, QString> stockList()
{
    QHash<QString, QString> out;
    QFile file(QStringLiteral(YANLAN_STOCK_LIST));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cols = lines[i].split(',');
        if (cols.size() < 3)
            continue;
        if (cols[0].endsWith(".SH"))
            out.insert(QStringLiteral("sh") + QString::fromLatin1(cols[1]),
                       QString::fromUtf8(cols[2]));
        else if (cols[0].endsWith(".SZ"))
            out.insert(QStringLiteral("sz") + QString::fromLatin1(cols[1]),
                       QString::fromUtf8(cols[2]));
    }
    return out;
}

// A history answer read as JSON; an error text when it is not an object.
QJsonObject json(const Answer &a, QString *error)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(a.body, &e);
    if (e.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("not a JSON object: ") + QString::fromUtf8(a.body.left(120));
        return {};
    }
    return doc.object();
}

qint64 milli(const QJsonValue &v)
{
    return qRound64(v.toDouble() * 1000);
}

QStringList keysOf(const QJsonObject &o)
{
    QStringList keys = o.keys();
    keys.sort();
    return keys;
}

// The figures of a quote line a day bar repeats: open, high, low, price, volume, turnover.
QList<qint64> dayFigures(const QStringList &f)
{
    return {milli(f[1]), milli(f[4]), milli(f[5]), milli(f[3]), f[8].toLongLong(), milli(f[9])};
}

QList<qint64> barFigures(const QJsonObject &row)
{
    return {milli(row[QStringLiteral("open")]),        milli(row[QStringLiteral("high")]),
            milli(row[QStringLiteral("low")]),         milli(row[QStringLiteral("close")]),
            row[QStringLiteral("volume")].toInteger(), milli(row[QStringLiteral("turnover")])};
}

// a Friday, the Saturday after it and the Monday after that
const QDate kFriday(2026, 12, 11), kSaturday(2026, 12, 12), kMonday(2026, 12, 14);

QString startAt(const QDate &d, const QTime &t)
{
    return QDateTime(d, t).toString(Qt::ISODate);
}

// codes the main server is told to fail or garble; kept out of the sample
const QStringList kFaulty{QStringLiteral("sz000858"), QStringLiteral("sh601398"),
                          QStringLiteral("sz300059"), QStringLiteral("sz000001"),
                          QStringLiteral("sh600036"), QStringLiteral("sz000333"),
                          QStringLiteral("sh601318")};
// codes the main server is told to hold (--pin): suspended, sealed at limit-up, at limit-down
const QStringList kPinnedSuspended{QStringLiteral("sz000004"), QStringLiteral("sh600004")};
const QStringList kPinnedLimitUp{QStringLiteral("sh603000"), QStringLiteral("sz300001"),
                                 QStringLiteral("sz159949")};
const QStringList kPinnedLimitDown{QStringLiteral("sz000009"), QStringLiteral("sh688002")};

QStringList pinArguments()
{
    QStringList args;
    const auto add = [&args](const QStringList &codes, const char *state) {
        for (const QString &code : codes)
            args << QStringLiteral("--pin") << code + QLatin1Char('=') + QLatin1String(state);
    };
    add(kPinnedSuspended, "suspended");
    add(kPinnedLimitUp, "limit-up");
    add(kPinnedLimitDown, "limit-down");
    return args;
}

} // namespace

class TestMarketService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void quoteLine();
    void served_data();
    void served();
    void pinnedSecurities_data();
    void pinnedSecurities();
    void invariantsOverSample();
    void listPage();
    void injectedFailures_data();
    void injectedFailures();
    void malformedAnswers_data();
    void malformedAnswers();
    void unknownPaths_data();
    void unknownPaths();
    void seededFiguresRepeat();
    void historyFormat();
    void eventsServed();
    void historyErrors_data();
    void historyErrors();
    void historyAgreesWithQuotes_data();
    void historyAgreesWithQuotes();
    void clockModes_data();
    void clockModes();
    void holidaysHaveNoBars();
    void pinsHoldFromTheStart();
    void snapshotsAgree();
    void lastPriceMovesLive();
    void daysFollowAcrossRuns();
    void concurrentSlowRequests();
    void commandLine_data();
    void commandLine();
    void stopsOnSignal_data();
    void stopsOnSignal();

private:
    std::unique_ptr<Market> m_market; // --seed 7 with injected faults and pinned codes
    QList<ListRow> m_page;            // list page as first read
    QStringList m_sample;             // ~200 codes spread over the page
};

void TestMarketService::initTestCase()
{
    m_market = std::make_unique<Market>();
    QString error;
    QVERIFY2(m_market->start(QStringList{"--seed", "7", "--fail", "sz000858=500", "--fail",
                                         "sh601398=503", "--fail", "SZ300059=404", "--malformed",
                                         "sz000001=noquote", "--malformed", "sh600036=short",
                                         "--malformed", "sz000333=empty", "--malformed",
                                         "sh601318=garbage"} +
                                 pinArguments(),
                             &error),
             qPrintable(error));

    const Answer page = get(m_market->port(), "/finance/stockscreener");
    QCOMPARE(page.status, 200);
    m_page = parseListPage(QString::fromUtf8(page.body));
    QVERIFY(m_page.size() > 5000);
    const qsizetype step = m_page.size() / 200;
    for (qsizetype i = 0; i < m_page.size(); i += step) {
        if (!kFaulty.contains(m_page[i].code))
            m_sample << m_page[i].code;
    }
}

void TestMarketService::quoteLine()
{
    // sz000001 is set to lose its quotes, so use a fresh unseeded server for the exact format
    Market plain;
    QString error;
    QVERIFY2(plain.start({}, &error), qPrintable(error));
    const Answer a = get(plain.port(), "/list=sz000001");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.contentType, QByteArray("application/javascript; charset=GBK"));
    const QStringList f = quoteFields(QStringLiteral("sz000001"), a.body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(f.size(), 33);
    QCOMPARE(f[0], QStringLiteral("平安银行"));
    QVERIFY(a.body.contains("\xc6\xbd\xb0\xb2\xd2\xf8\xd0\xd0")); // 平安银行 in GBK bytes
    QCOMPARE(violations(QStringLiteral("sz000001"), f), QString());
    QVERIFY(QDate::fromString(f[30], QStringLiteral("yyyy-MM-dd")).isValid());
    QVERIFY(QTime::fromString(f[31], QStringLiteral("HH:mm:ss")).isValid());

    // several codes in one request answer one line each, in the order asked
    const Answer two = get(plain.port(), "/list=sh600000,sz600000");
    QCOMPARE(two.status, 200);
    const QList<QByteArray> lines = two.body.split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith("var hq_str_sh600000=\""));
    QCOMPARE(lines[1], QByteArray("var hq_str_sz600000=\"\";"));
}

void TestMarketService::served_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name"); // as the quote shows it; empty when not served

    QTest::newRow("shenzhen stock") << "sz000002"
                                    << "万 科Ａ";
    QTest::newRow("shanghai stock") << "sh600000"
                                    << "浦发银行";
    QTest::newRow("shanghai code asked on shenzhen") << "sz600000"
                                                     << "";
    QTest::newRow("shenzhen code asked on shanghai") << "sh000002"
                                                     << "";
    QTest::newRow("shanghai index") << "sh000001"
                                    << "上证指数";
    QTest::newRow("shenzhen index") << "sz399001"
                                    << "深证成指";
    QTest::newRow("shenzhen index asked on shanghai") << "sh399001"
                                                      << "";
    QTest::newRow("CSI 300 index") << "sh000300"
                                   << "沪深300";
    QTest::newRow("CSI 300 asked on shenzhen") << "sz000300"
                                               << "";
    QTest::newRow("beijing") << "bj920000"
                             << "";
    QTest::newRow("beijing code on shenzhen") << "sz920000"
                                              << "";
    QTest::newRow("unknown") << "sh999999"
                             << "";
    QTest::newRow("three characters") << "sz000876"
                                      << "新 希望";
    QTest::newRow("two characters") << "sz000528"
                                    << "柳 工";
    QTest::newRow("three with a capital first") << "sh600182"
                                                << "Ｓ 佳通";
    QTest::newRow("ST prefix") << "sz000004"
                               << "*ＳＴ国华";
    QTest::newRow("capital in a four-character name") << "sz000725"
                                                      << "京东方Ａ";
}

void TestMarketService::served()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    const Answer a = get(m_market->port(), "/list=" + code.toLatin1());
    QCOMPARE(a.status, 200);
    if (name.isEmpty()) {
        QCOMPARE(a.body, "var hq_str_" + code.toLatin1() + "=\"\";\n");
        return;
    }
    QString error;
    const QStringList f = quoteFields(code, a.body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(f.size(), 33);
    QCOMPARE(f[0], name);
}

void TestMarketService::pinnedSecurities_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    for (const QString &c : kPinnedSuspended)
        QTest::newRow(qPrintable(c)) << c << "suspended";
    for (const QString &c : kPinnedLimitUp)
        QTest::newRow(qPrintable(c)) << c << "limit-up";
    for (const QString &c : kPinnedLimitDown)
        QTest::newRow(qPrintable(c)) << c << "limit-down";
    QTest::newRow("not pinned") << "sz000007"
                                << "trading";
}

void TestMarketService::pinnedSecurities()
{
    QFETCH(QString, code);
    QFETCH(QString, kind);
    QString error;
    const QStringList f =
        quoteFields(code, get(m_market->port(), "/list=" + code.toLatin1()).body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(violations(code, f), QString());
    const qint64 prev = milli(f[2]);
    QVERIFY(prev > 0);
    const QStringList emptySide{"0",     "0.000", "0",     "0.000", "0",
                                "0.000", "0",     "0.000", "0",     "0.000"};
    if (kind == QLatin1String("trading")) { // nothing is held without --pin
        QCOMPARE(f[32], QStringLiteral("00"));
        QVERIFY(f[8].toLongLong() > 0);
    } else if (kind == QLatin1String("suspended")) {
        QCOMPARE(f[32], QStringLiteral("03"));
        QCOMPARE(f[3], QStringLiteral("0.000"));
        QCOMPARE(f[8], QStringLiteral("0"));
        QCOMPARE(f.mid(10, 10), emptySide);
        QCOMPARE(f.mid(20, 10), emptySide);
    } else if (kind == QLatin1String("limit-up")) {
        QCOMPARE(f[32], QStringLiteral("00"));
        QCOMPARE(milli(f[3]), limitUp(code, prev));
        QCOMPARE(milli(f[11]), limitUp(code, prev)); // buyers queue at the limit
        QCOMPARE(f.mid(20, 10), emptySide);
        QCOMPARE(f[7], QStringLiteral("0.000"));
    } else {
        QCOMPARE(f[32], QStringLiteral("00"));
        QCOMPARE(milli(f[3]), limitDown(code, prev));
        QCOMPARE(milli(f[21]), limitDown(code, prev)); // sellers queue at the limit
        QCOMPARE(f.mid(10, 10), emptySide);
        QCOMPARE(f[6], QStringLiteral("0.000"));
    }
}

void TestMarketService::invariantsOverSample()
{
    QStringList codes = m_sample;
    codes << QStringLiteral("sh000001") << QStringLiteral("sz399001") << QStringLiteral("sh000300")
          << QStringLiteral("sz000002");
    QVERIFY(codes.size() >= 200);
    qsizetype oddLots = 0, bookLevels = 0;
    for (const QString &code : std::as_const(codes)) {
        const Answer a = get(m_market->port(), "/list=" + code.toLatin1());
        QVERIFY2(a.status == 200, qPrintable(code));
        QString error;
        const QStringList f = quoteFields(code, a.body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(code + QLatin1String(": ") + error));
        const QString why = violations(code, f);
        QVERIFY2(why.isEmpty(), qPrintable(code + QLatin1String(": ") + why));
        for (int i = 10; i < 30; i += 2) {
            const qint64 vol = f[i].toLongLong();
            bookLevels += vol > 0;
            oddLots += vol > 0 && vol % 100 != 0;
        }
    }
    // book volumes are mostly whole lots of 100 shares, with some odd lots among them
    QVERIFY(oddLots > 0);
    QVERIFY2(oddLots * 4 < bookLevels,
             qPrintable(QStringLiteral("%1 of %2").arg(oddLots).arg(bookLevels)));
}

void TestMarketService::listPage()
{
    const Answer a =
        get(m_market->port(), "/finance/stockscreener?page=1&num=80&sort=changepercent&asc=0");
    QCOMPARE(a.status, 200);
    QVERIFY(a.contentType.startsWith("text/html"));
    QVERIFY(a.contentType.contains("utf-8"));
    const QString html = QString::fromUtf8(a.body);
    QVERIFY(html.contains(QStringLiteral("<title>所有股票</title>")));

    const QList<ListRow> rows = parseListPage(html);
    const QHash<QString, QString> expected = stockList();
    QVERIFY(!expected.isEmpty());
    // every listed stock, index and fund
    QCOMPARE(rows.size(), expected.size() + fundsAndIndices().size());

    QSet<QString> seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ListRow &r = rows[i];
        QVERIFY2(!seen.contains(r.code), qPrintable(r.code));
        seen.insert(r.code);
        if (i > 0)
            QVERIFY2(rows[i - 1].changeBp >= r.changeBp,
                     qPrintable(r.code + QLatin1String(" out of order")));
        if (fundsAndIndices().contains(r.code))
            QCOMPARE(r.name, fundsAndIndices().value(r.code).name);
        else
            QVERIFY2(expected.value(r.code) == r.name, qPrintable(r.code));
        // a fund's price shows its three decimals
        QVERIFY2(isFund(r.code) || r.price % 10 == 0, qPrintable(r.code));
    }
    QVERIFY(rows.first().changeBp > rows.last().changeBp);

    // the page agrees with the quotes: same price and the change rounded to 0.01 %
    for (const ListRow &r : rows) {
        if (!(m_sample.contains(r.code) || kPinnedSuspended.contains(r.code)))
            continue;
        QString error;
        const QStringList f =
            quoteFields(r.code, get(m_market->port(), "/list=" + r.code.toLatin1()).body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const qint64 prev = milli(f[2]);
        if (f[32] == QLatin1String("03")) {
            QCOMPARE(r.price, prev);
            QCOMPARE(r.changeBp, 0);
            continue;
        }
        const qint64 price = milli(f[3]);
        QCOMPARE(r.price, price);
        const double change = double(price - prev) * 100.0 / double(prev);
        QVERIFY2(qAbs(change - double(r.changeBp) / 100.0) <= 0.005 + 1e-9, qPrintable(r.code));
    }
}

void TestMarketService::injectedFailures_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::newRow("500") << QByteArray("/list=sz000858") << 500;
    QTest::newRow("503") << QByteArray("/list=sh601398") << 503;
    QTest::newRow("code given in capitals") << QByteArray("/list=sz300059") << 404;
    QTest::newRow("one failing code in a batch") << QByteArray("/list=sh600000,sz000858") << 500;
    QTest::newRow("neighbour unaffected") << QByteArray("/list=sz000859") << 200;
}

void TestMarketService::injectedFailures()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    const Answer a = get(m_market->port(), path);
    QCOMPARE(a.status, status);
    if (status != 200) {
        QVERIFY(!a.body.isEmpty());
        QVERIFY(!a.body.contains("hq_str_"));
    }
}

void TestMarketService::malformedAnswers_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("kind");
    QTest::newRow("noquote") << "sz000001"
                             << "noquote";
    QTest::newRow("short") << "sh600036"
                           << "short";
    QTest::newRow("empty") << "sz000333"
                           << "empty";
    QTest::newRow("garbage") << "sh601318"
                             << "garbage";
}

void TestMarketService::malformedAnswers()
{
    QFETCH(QString, code);
    QFETCH(QString, kind);
    const Answer a = get(m_market->port(), "/list=" + code.toLatin1());
    QCOMPARE(a.status, 200);
    QString error;
    if (kind == QLatin1String("noquote")) {
        QVERIFY(!a.body.isEmpty());
        QVERIFY(!a.body.contains('"'));
        QVERIFY(a.body.startsWith("var hq_str_" + code.toLatin1() + "="));
    } else if (kind == QLatin1String("short")) {
        const QStringList f = quoteFields(code, a.body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(f.size(), 10);
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(a.body.isEmpty());
    } else {
        QVERIFY(!a.body.isEmpty());
        QVERIFY(!a.body.startsWith("var hq_str_"));
    }
}

void TestMarketService::unknownPaths_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("root") << QByteArray("/");
    QTest::newRow("list without code") << QByteArray("/list");
    QTest::newRow("misspelt") << QByteArray("/lists=sh600000");
    QTest::newRow("deeper") << QByteArray("/list=sh600000/x");
    QTest::newRow("screener subpage") << QByteArray("/finance/stockscreener/x");
}

void TestMarketService::unknownPaths()
{
    QFETCH(QByteArray, path);
    QCOMPARE(get(m_market->port(), path).status, 404);
}

void TestMarketService::seededFiguresRepeat()
{
    Market same, other;
    QString error;
    QVERIFY2(same.start({"--seed", "7"}, &error), qPrintable(error));
    QVERIFY2(other.start({"--seed", "8"}, &error), qPrintable(error));
    int differing = 0;
    // the benchmark index repeats too, within its band
    const QStringList codes = m_sample.mid(0, 40) << QStringLiteral("sh000300");
    for (const QString &code : codes) {
        const QByteArray path = "/list=" + code.toLatin1();
        const QStringList a = quoteFields(code, get(m_market->port(), path).body, &error);
        const QStringList b = quoteFields(code, get(same.port(), path).body, &error);
        const QStringList c = quoteFields(code, get(other.port(), path).body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(b.mid(0, 30), a.mid(0, 30)); // everything but date, time and status
        differing += c.mid(1, 29) != a.mid(1, 29);
        if (code == QLatin1String("sh000300")) {
            for (const QStringList &f : {a, c})
                QVERIFY2(milli(f[2]) >= 4000 * 600 && milli(f[2]) <= 4000 * 1700, qPrintable(f[2]));
        }
    }
    QVERIFY(differing > 30);
}

void TestMarketService::historyFormat()
{
    const int port = m_market->port();
    const Answer a = get(port, "/kline?code=sz000002&days=5");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.contentType, QByteArray("application/json; charset=utf-8"));
    QString error;
    const QJsonObject k = json(a, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(keysOf(k), (QStringList{"code", "name", "rows"}));
    QCOMPARE(k[QStringLiteral("code")].toString(), QStringLiteral("sz000002"));
    QCOMPARE(k[QStringLiteral("name")].toString(), QStringLiteral("万科A"));
    const QJsonArray rows = k[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 5);
    const QStringList quote =
        quoteFields(QStringLiteral("sz000002"), get(port, "/list=sz000002").body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QDate today = QDate::fromString(quote[30], Qt::ISODate);
    QDate previous;
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        QCOMPARE(keysOf(row), (QStringList{"close", "day", "factor", "high", "low", "open",
                                           "turnover", "volume"}));
        QVERIFY(row[QStringLiteral("factor")].toDouble() > 0);
        const QDate day = QDate::fromString(row[QStringLiteral("day")].toString(), Qt::ISODate);
        QVERIFY(day.isValid() && day < today &&
                (!previous.isValid() || day == previous.addDays(1)));
        previous = day;
    }
    QCOMPARE(previous, today.addDays(-1)); // around the clock every day trades
    QCOMPARE(milli(rows.last()[QStringLiteral("close")]), milli(quote[2]));
    // prices with the decimals of their tick, as numbers
    static const QRegularExpression stockNumbers(
        QStringLiteral("\"(open|high|low|close|turnover)\":\\d+\\.\\d\\d[,}]"));
    int numbers = 0;
    for (auto it = stockNumbers.globalMatch(QString::fromUtf8(a.body)); it.hasNext(); it.next())
        ++numbers;
    QCOMPARE(numbers, 25);

    // the default is 250 days, at most 1000
    QCOMPARE(
        json(get(port, "/kline?code=sz000002"), &error)[QStringLiteral("rows")].toArray().size(),
        250);
    QCOMPARE(json(get(port, "/kline?code=sz000002&days=1000"), &error)[QStringLiteral("rows")]
                 .toArray()
                 .size(),
             1000);
    const QByteArray fund = get(port, "/kline?code=sh510300&days=1").body;
    QVERIFY2(QRegularExpression(QStringLiteral("\"close\":\\d+\\.\\d{3}[,}]"))
                 .match(QString::fromUtf8(fund))
                 .hasMatch(),
             fund.constData());

    const Answer m = get(port, "/minute?code=sz000002");
    QCOMPARE(m.status, 200);
    QCOMPARE(m.contentType, QByteArray("application/json; charset=utf-8"));
    const QJsonObject minutes = json(m, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(keysOf(minutes), (QStringList{"code", "date", "prevClose", "rows"}));
    QCOMPARE(minutes[QStringLiteral("date")].toString(), quote[30]);
    const QJsonArray minuteRows = minutes[QStringLiteral("rows")].toArray();
    QCOMPARE(minuteRows.size(), 24 * 60); // seeded: the whole day has run
    QCOMPARE(keysOf(minuteRows.first().toObject()),
             (QStringList{"price", "time", "turnover", "volume"}));
    QCOMPARE(minuteRows.first()[QStringLiteral("time")].toString(), QStringLiteral("00:00"));
    QCOMPARE(minuteRows.last()[QStringLiteral("time")].toString(), QStringLiteral("23:59"));
}

void TestMarketService::eventsServed()
{
    // the dividends and bonus issues of a year on the exchange's hours: dates in order, the
    // quote of each ex-date opening from its reference price, and the bars' factors stepping
    Market m;
    QString error;
    const QDate today(2026, 12, 14);
    QVERIFY2(m.start({"--clock", "exchange", "--start-at", startAt(today, QTime(10, 0))}, &error),
             qPrintable(error));
    const Answer a = get(m.port(), "/events?code=sh600000&days=1000");
    QCOMPARE(a.status, 200);
    QCOMPARE(a.contentType, QByteArray("application/json; charset=utf-8"));
    const QJsonObject reply = json(a, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(keysOf(reply), (QStringList{"code", "events", "name"}));
    const QJsonArray events = reply[QStringLiteral("events")].toArray();
    QVERIFY2(events.size() >= 2, a.body.constData()); // four years, most with a dividend
    const QJsonArray bars =
        json(get(m.port(), "/kline?code=sh600000&days=1000"), &error)[QStringLiteral("rows")]
            .toArray();
    QHash<QString, qsizetype> barOf;
    for (qsizetype i = 0; i < bars.size(); ++i)
        barOf.insert(bars[i][QStringLiteral("day")].toString(), i);
    QDate previous;
    for (const QJsonValue &v : events) {
        const QJsonObject e = v.toObject();
        QCOMPARE(keysOf(e), (QStringList{"bonusPer10", "cashPer10", "exDate", "listingDate", "mark",
                                         "payDate", "prevClose", "recordDate", "reference",
                                         "rightsPer10", "rightsPrice", "transferPer10"}));
        const QDate record =
            QDate::fromString(e[QStringLiteral("recordDate")].toString(), Qt::ISODate);
        const QString ex = e[QStringLiteral("exDate")].toString();
        QCOMPARE(QDate::fromString(ex, Qt::ISODate),
                 yanlan::TradingCalendar::nextTradingDay(record));
        QVERIFY(!previous.isValid() || record > previous);
        previous = record;
        if (e[QStringLiteral("reference")].isNull() || !barOf.contains(ex))
            continue;
        // the ex-date's bar: its factor ÷ the record date's is the close ÷ the reference
        const qsizetype i = barOf.value(ex);
        QCOMPARE(bars[i - 1][QStringLiteral("day")].toString(), record.toString(Qt::ISODate));
        QCOMPARE(qRound64(bars[i - 1][QStringLiteral("close")].toDouble() * 1000),
                 qRound64(e[QStringLiteral("prevClose")].toDouble() * 1000));
        const double step = bars[i][QStringLiteral("factor")].toDouble() /
                            bars[i - 1][QStringLiteral("factor")].toDouble();
        QVERIFY(std::fabs(step - e[QStringLiteral("prevClose")].toDouble() /
                                     e[QStringLiteral("reference")].toDouble()) < 1e-6);
    }
    // an index has none
    QCOMPARE(json(get(m.port(), "/events?code=sh000001"), &error)[QStringLiteral("events")]
                 .toArray()
                 .size(),
             0);
}

void TestMarketService::historyErrors_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("unknown code") << QByteArray("/kline?code=sz999999") << 404
                                  << QByteArray("unknown code");
    QTest::newRow("minute of an unknown code")
        << QByteArray("/minute?code=sh999999") << 404 << QByteArray("unknown code");
    QTest::newRow("wrong exchange")
        << QByteArray("/minute?code=sz600000") << 404 << QByteArray("unknown code");
    QTest::newRow("beijing") << QByteArray("/kline?code=bj920000&days=5") << 404
                             << QByteArray("unknown code");
    QTest::newRow("no code") << QByteArray("/kline?days=5") << 400 << QByteArray("code");
    QTest::newRow("days 0") << QByteArray("/kline?code=sz000002&days=0") << 400
                            << QByteArray("days");
    QTest::newRow("days 1001") << QByteArray("/kline?code=sz000002&days=1001") << 400
                               << QByteArray("days");
    QTest::newRow("days negative")
        << QByteArray("/kline?code=sz000002&days=-3") << 400 << QByteArray("days");
    QTest::newRow("days not a number")
        << QByteArray("/kline?code=sz000002&days=ten") << 400 << QByteArray("days");
    QTest::newRow("days empty") << QByteArray("/kline?code=sz000002&days=") << 400
                                << QByteArray("days");
    QTest::newRow("days a fraction")
        << QByteArray("/kline?code=sz000002&days=2.5") << 400 << QByteArray("days");
    QTest::newRow("injected failure")
        << QByteArray("/kline?code=sz000858") << 500 << QByteArray("simulated failure");
    QTest::newRow("deeper path") << QByteArray("/kline/x?code=sz000002") << 404 << QByteArray();
    QTest::newRow("events of an unknown code")
        << QByteArray("/events?code=sh999999") << 404 << QByteArray("unknown code");
    QTest::newRow("events without a code") << QByteArray("/events") << 400 << QByteArray("code");
    QTest::newRow("events of days 0")
        << QByteArray("/events?code=sz000002&days=0") << 400 << QByteArray("days");
}

void TestMarketService::historyErrors()
{
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, text);
    const Answer a = get(m_market->port(), path);
    QCOMPARE(a.status, status);
    QVERIFY2(a.body.contains(text), a.body.constData());
    QVERIFY(!a.body.contains("rows"));
}

void TestMarketService::historyAgreesWithQuotes_data()
{
    QTest::addColumn<QString>("code");
    for (const char *code : {"sz000002", "sh600000", "sz300015", "sh688111", "sh510300", "sz159915",
                             "sh000001", "sz399006", "sh603000", "sh688002", "sz000004"})
        QTest::newRow(code) << code;
}

void TestMarketService::historyAgreesWithQuotes()
{
    // the seeded service stands still, so its answers all belong to one snapshot
    QFETCH(QString, code);
    const int port = m_market->port();
    QString error;
    const QStringList q = quoteFields(code, get(port, "/list=" + code.toLatin1()).body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(violations(code, q), QString());
    const QJsonArray bars = json(get(port, "/kline?code=" + code.toLatin1() + "&days=60"),
                                 &error)[QStringLiteral("rows")]
                                .toArray();
    const QJsonObject minutes = json(get(port, "/minute?code=" + code.toLatin1()), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(bars.size(), 60);

    // yesterday's close is today's previous close; each day within its limits
    const qint64 prev = milli(q[2]);
    QCOMPARE(milli(bars.last()[QStringLiteral("close")]), prev);
    QCOMPARE(milli(minutes[QStringLiteral("prevClose")]), prev);
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const QList<qint64> b =
            barFigures(bars[i].toObject()); // open, high, low, close, volume, turnover
        QVERIFY(b[2] <= std::min(b[0], b[3]) && std::max(b[0], b[3]) <= b[1]);
        QVERIFY(b[4] > 0 && b[5] > 0);
        if (i > 0) {
            const qint64 before = milli(bars[i - 1][QStringLiteral("close")]);
            QVERIFY(b[2] >= limitDown(code, before) && b[1] <= limitUp(code, before));
        }
        if (!isIndex(code)) // the average price of a day lies within its range
            QVERIFY(b[5] >= b[4] * b[2] && b[5] <= b[4] * b[1]);
    }

    // today's minutes add up to the quote
    const QJsonArray rows = minutes[QStringLiteral("rows")].toArray();
    if (q[32] == QLatin1String("03")) {
        QVERIFY(rows.isEmpty());
        return;
    }
    qint64 volume = 0, turnover = 0, high = 0, low = std::numeric_limits<qint64>::max();
    for (const QJsonValue &v : rows) {
        volume += v[QStringLiteral("volume")].toInteger();
        turnover += milli(v[QStringLiteral("turnover")]);
        high = std::max(high, milli(v[QStringLiteral("price")]));
        low = std::min(low, milli(v[QStringLiteral("price")]));
    }
    QCOMPARE(volume, q[8].toLongLong());
    QCOMPARE(turnover, milli(q[9]));
    QCOMPARE(milli(rows.last()[QStringLiteral("price")]), milli(q[3]));
    QVERIFY(high <= milli(q[4]) && low >= milli(q[5]));
}

void TestMarketService::clockModes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QDate>("day");    // the market day the quote shows
    QTest::addColumn<QString>("time"); // its time; empty: the running clock's
    QTest::addColumn<QString>("lastMinute");
    QTest::addColumn<QDate>("lastBar"); // the newest day of /kline
    QTest::newRow("exchange on Saturday")
        << QStringList{"--clock", "exchange", "--start-at", startAt(kSaturday, QTime(10, 0))}
        << kFriday << "15:00:00"
        << "14:59" << kFriday.addDays(-1);
    QTest::newRow("exchange over lunch")
        << QStringList{"--clock", "exchange", "--start-at", startAt(kMonday, QTime(12, 0))}
        << kMonday << ""
        << "11:29" << kFriday;
    QTest::newRow("exchange before the open")
        << QStringList{"--clock", "exchange", "--start-at", startAt(kMonday, QTime(8, 0))}
        << kMonday << ""
        << "09:30" << kFriday;
    QTest::newRow("always on Saturday")
        << QStringList{"--clock", "always", "--start-at", startAt(kSaturday, QTime(21, 0))}
        << kSaturday << ""
        << "21:0" << kFriday;
    // 国庆节 2026: closed from Thursday 1 October to Wednesday 7 October
    QTest::newRow("exchange on a holiday") << QStringList{"--clock", "exchange", "--start-at",
                                                          startAt(QDate(2026, 10, 5), QTime(10, 0))}
                                           << QDate(2026, 9, 30) << "15:00:00"
                                           << "14:59" << QDate(2026, 9, 29);
    QTest::newRow("around the clock by default")
        << QStringList{"--start-at", startAt(kSaturday.addDays(1), QTime(3, 0))}
        << kSaturday.addDays(1) << ""
        << "03:0" << kSaturday;
}

void TestMarketService::clockModes()
{
    QFETCH(QStringList, args);
    QFETCH(QDate, day);
    QFETCH(QString, time);
    QFETCH(QString, lastMinute);
    QFETCH(QDate, lastBar);
    Market m;
    QString error;
    QVERIFY2(m.start(args, &error), qPrintable(error));
    const QString code = QStringLiteral("sh600000");
    const QStringList q = quoteFields(code, get(m.port(), "/list=sh600000").body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(violations(code, q), QString());
    QCOMPARE(q[30], day.toString(Qt::ISODate));
    if (!time.isEmpty())
        QCOMPARE(q[31], time);
    else // the clock runs on from where it started, shown on whole snapshots of 3 s
        QVERIFY2(QTime::fromString(q[31], Qt::ISODate).second() % 3 == 0, qPrintable(q[31]));

    const QJsonObject minutes = json(get(m.port(), "/minute?code=sh600000"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(minutes[QStringLiteral("date")].toString(), day.toString(Qt::ISODate));
    const QJsonArray rows = minutes[QStringLiteral("rows")].toArray();
    QVERIFY(!rows.isEmpty());
    const bool exchange = args.contains(QStringLiteral("exchange"));
    QCOMPARE(rows.first()[QStringLiteral("time")].toString(),
             exchange ? QStringLiteral("09:30") : QStringLiteral("00:00"));
    QVERIFY2(rows.last()[QStringLiteral("time")].toString().startsWith(lastMinute),
             qPrintable(rows.last()[QStringLiteral("time")].toString()));

    const QJsonArray bars =
        json(get(m.port(), "/kline?code=sh600000&days=10"), &error)[QStringLiteral("rows")]
            .toArray();
    QCOMPARE(bars.size(), 10);
    QCOMPARE(bars.last()[QStringLiteral("day")].toString(), lastBar.toString(Qt::ISODate));
    QCOMPARE(milli(bars.last()[QStringLiteral("close")]), milli(q[2]));
    // the exchange trades on weekdays only, around the clock every day is a trading day
    int weekend = 0;
    for (const QJsonValue &b : bars)
        weekend +=
            QDate::fromString(b[QStringLiteral("day")].toString(), Qt::ISODate).dayOfWeek() > 5;
    QCOMPARE(weekend > 0, !exchange);
}

void TestMarketService::holidaysHaveNoBars()
{
    // on the exchange's hours the history has a row for each trading day only: no weekend, no
    // holiday (2026: 中秋节 25–27 September, 国庆节 1–7 October), and the day after a holiday
    // opens from the close before it
    Market m;
    QString error;
    QVERIFY2(
        m.start({"--clock", "exchange", "--start-at", startAt(QDate(2026, 10, 9), QTime(10, 0))},
                &error),
        qPrintable(error));
    const QJsonArray bars =
        json(get(m.port(), "/kline?code=sz000002&days=12"), &error)[QStringLiteral("rows")]
            .toArray();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList days;
    for (const QJsonValue &b : bars)
        days << b[QStringLiteral("day")].toString();
    QCOMPARE(days, (QStringList{"2026-09-15", "2026-09-16", "2026-09-17", "2026-09-18",
                                "2026-09-21", "2026-09-22", "2026-09-23", "2026-09-24",
                                "2026-09-28", "2026-09-29", "2026-09-30", "2026-10-08"}));
    const QStringList q =
        quoteFields(QStringLiteral("sz000002"), get(m.port(), "/list=sz000002").body, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(q[30], QStringLiteral("2026-10-09"));
    QCOMPARE(milli(q[2]), milli(bars.last()[QStringLiteral("close")]));
}

void TestMarketService::pinsHoldFromTheStart()
{
    // --pin holds a security from the service's first day on; the days before follow the walk,
    // and the pinned day opens from the close before it
    Market m;
    QString error;
    QVERIFY2(m.start({"--clock", "exchange", "--start-at", startAt(kMonday, QTime(10, 0)), "--pin",
                      "sh600000=limit-up", "--pin", "SZ000002=limit-down", "--pin",
                      "sz000001=suspended"},
                     &error),
             qPrintable(error));
    for (const QString &code :
         {QStringLiteral("sh600000"), QStringLiteral("sz000002"), QStringLiteral("sz000001")}) {
        const QStringList f =
            quoteFields(code, get(m.port(), "/list=" + code.toLatin1()).body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(violations(code, f), QString());
        const QJsonArray bars = json(get(m.port(), "/kline?code=" + code.toLatin1() + "&days=2"),
                                     &error)[QStringLiteral("rows")]
                                    .toArray();
        QCOMPARE(bars.last()[QStringLiteral("day")].toString(), kFriday.toString(Qt::ISODate));
        const qint64 prev = milli(f[2]);
        QCOMPARE(milli(bars.last()[QStringLiteral("close")]), prev);
        // Friday was an ordinary day: its close is not a limit of Thursday's
        const qint64 thursday = milli(bars.first()[QStringLiteral("close")]);
        QVERIFY(prev != limitUp(code, thursday) && prev != limitDown(code, thursday));
        if (code == QLatin1String("sh600000")) {
            QCOMPARE(milli(f[3]), limitUp(code, prev));
            QCOMPARE(milli(f[1]), limitUp(code, prev)); // sealed from the opening auction
        } else if (code == QLatin1String("sz000002")) {
            QCOMPARE(milli(f[3]), limitDown(code, prev));
        } else {
            QCOMPARE(f[32], QStringLiteral("03"));
        }
    }
}

void TestMarketService::snapshotsAgree()
{
    Market m;
    QString error;
    QVERIFY2(m.start({"--clock", "always", "--start-at", startAt(kSaturday, QTime(21, 0))}, &error),
             qPrintable(error));
    const QByteArray path = "/list=sz000002,sh510300,sh000001";
    // requests within one 3-second snapshot agree in every byte; a slow machine may straddle
    // two snapshots, so look for a pair of answers showing the same time
    bool paired = false;
    QByteArray first;
    for (int attempt = 0; attempt < 5 && !paired; ++attempt) {
        first = get(m.port(), path).body;
        const QByteArray second = get(m.port(), path).body;
        const QString t1 = quoteFields(QStringLiteral("sz000002"),
                                       first.left(first.indexOf('\n') + 1), &error)[31];
        const QString t2 = quoteFields(QStringLiteral("sz000002"),
                                       second.left(second.indexOf('\n') + 1), &error)[31];
        if (t1 == t2) {
            QCOMPARE(second, first);
            paired = true;
        }
    }
    QVERIFY(paired);
    // a snapshot later the market has moved on
    QTest::qWait(3100);
    const QByteArray later = get(m.port(), path).body;
    const QStringList a =
        quoteFields(QStringLiteral("sz000002"), first.left(first.indexOf('\n') + 1), &error);
    const QStringList b =
        quoteFields(QStringLiteral("sz000002"), later.left(later.indexOf('\n') + 1), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(b[8].toLongLong() > a[8].toLongLong());
    QCOMPARE(b[2], a[2]);
}

void TestMarketService::lastPriceMovesLive()
{
    // around the clock, twenty well-known shares asked every snapshot for under ten seconds: at
    // least half of them print a new last price, and every one of them trades on
    Market m;
    QString error;
    QVERIFY2(m.start({"--clock", "always", "--start-at", startAt(kSaturday, QTime(10, 0))}, &error),
             qPrintable(error));
    const QStringList codes{"sh600000", "sz000001", "sh601318", "sh600036", "sz000002",
                            "sh601398", "sh600519", "sz000858", "sh601288", "sh600030",
                            "sz000333", "sh600276", "sz300750", "sh601166", "sh600887",
                            "sz002594", "sh601988", "sh600900", "sz000651", "sh601857"};
    const QByteArray path = "/list=" + codes.join(QLatin1Char(',')).toLatin1();
    const auto snapshot = [&]() {
        QHash<QString, QStringList> out;
        const QList<QByteArray> lines = get(m.port(), path).body.split('\n');
        for (qsizetype i = 0; i < codes.size() && i < lines.size(); ++i)
            out.insert(codes[i], quoteFields(codes[i], lines[i] + '\n', &error));
        return out;
    };
    const QHash<QString, QStringList> first = snapshot();
    QSet<QString> moved;
    QHash<QString, QStringList> before = first;
    for (int k = 0; k < 3; ++k) {
        QTest::qWait(3000);
        const QHash<QString, QStringList> now = snapshot();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const QString &code : codes) {
            QCOMPARE(violations(code, now[code]), QString());
            if (now[code][3] != before[code][3])
                moved.insert(code);
        }
        before = now;
    }
    for (const QString &code : codes)
        QVERIFY2(before[code][8].toLongLong() > first[code][8].toLongLong(), qPrintable(code));
    QVERIFY2(moved.size() >= 10, qPrintable(QStringLiteral("%1 of 20").arg(moved.size())));
}

void TestMarketService::daysFollowAcrossRuns()
{
    // nothing is kept between runs: a service started on Monday serves as Friday's bar what a
    // service started on Friday evening quoted, and opens from its close
    const QStringList codes{"sz000002", "sz300059", "sh510300", "sh000300"};
    QString error;
    QHash<QString, QStringList> friday;
    {
        Market m;
        QVERIFY2(
            m.start({"--clock", "exchange", "--start-at", startAt(kFriday, QTime(16, 0))}, &error),
            qPrintable(error));
        for (const QString &code : codes)
            friday.insert(
                code, quoteFields(code, get(m.port(), "/list=" + code.toLatin1()).body, &error));
    }
    Market m;
    QVERIFY2(m.start({"--clock", "exchange", "--start-at", startAt(kMonday, QTime(10, 0))}, &error),
             qPrintable(error));
    for (const QString &code : codes) {
        const QStringList f = friday.value(code);
        QCOMPARE(f[30], kFriday.toString(Qt::ISODate));
        const QStringList monday =
            quoteFields(code, get(m.port(), "/list=" + code.toLatin1()).body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(monday[2], f[3]);
        const QJsonArray bars = json(get(m.port(), "/kline?code=" + code.toLatin1() + "&days=3"),
                                     &error)[QStringLiteral("rows")]
                                    .toArray();
        QCOMPARE(bars.last()[QStringLiteral("day")].toString(), kFriday.toString(Qt::ISODate));
        QCOMPARE(barFigures(bars.last().toObject()), dayFigures(f));
        QCOMPARE(milli(bars[1][QStringLiteral("close")]), milli(f[2]));
    }
}

void TestMarketService::concurrentSlowRequests()
{
    // Each answer waits a second. Served one at a time, 128 requests would need minutes and
    // overrun the client's read timeout, so all succeeding means they were served together.
    Market slow;
    QString error;
    QVERIFY2(slow.start({"--latency-ms", "1000"}, &error), qPrintable(error));
    const QStringList codes = m_sample.mid(0, 128);
    std::vector<Answer> answers(size_t(codes.size()));
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        threads.emplace_back([&answers, &codes, i, port = slow.port()] {
            answers[size_t(i)] = get(port, "/list=" + codes[i].toLatin1());
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const Answer &a = answers[size_t(i)];
        QVERIFY2(a.status == 200,
                 qPrintable(codes[i] + QStringLiteral(" status %1 %2").arg(a.status).arg(a.error)));
        const QStringList f = quoteFields(codes[i], a.body, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // without a seed the figures follow the clock and must keep the same rules
        const QString why = violations(codes[i], f);
        QVERIFY2(why.isEmpty(), qPrintable(codes[i] + QLatin1String(": ") + why));
    }
}

void TestMarketService::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in stdout (exit 0) or stderr
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--malformed";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "bogus";
    QTest::newRow("stray argument") << QStringList{"extra"} << 2 << "extra";
    QTest::newRow("fail without status") << QStringList{"--fail", "sz000001"} << 2 << "--fail";
    QTest::newRow("fail with bad status") << QStringList{"--fail", "sz000001=42"} << 2 << "--fail";
    QTest::newRow("unknown malformed kind")
        << QStringList{"--malformed", "sz000001=weird"} << 2 << "--malformed";
    QTest::newRow("listen without port") << QStringList{"--listen", "127.0.0.1"} << 2 << "--listen";
    QTest::newRow("seed not a number") << QStringList{"--seed", "x"} << 2 << "--seed";
    QTest::newRow("negative latency") << QStringList{"--latency-ms", "-5"} << 2 << "--latency-ms";
    QTest::newRow("unknown clock") << QStringList{"--clock", "sometimes"} << 2 << "--clock";
    QTest::newRow("start time not a time")
        << QStringList{"--start-at", "tomorrow"} << 2 << "--start-at";
    QTest::newRow("pin without state") << QStringList{"--pin", "sh600000"} << 2 << "--pin";
    QTest::newRow("pin to an unknown state")
        << QStringList{"--pin", "sh600000=sealed"} << 2 << "limit-up, limit-down or suspended";
    QTest::newRow("pin an unknown code")
        << QStringList{"--pin", "sh999999=limit-up"} << 2 << "no such quoted security";
    QTest::newRow("pin an index") << QStringList{"--pin", "sh000300=limit-down"} << 2
                                  << "an index cannot be pinned";
}

void TestMarketService::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QProcess p;
    p.start(QStringLiteral(YANLAN_MARKET_BIN), args);
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QByteArray text = exitCode == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
    QVERIFY2(QString::fromUtf8(text).contains(output), text.constData());
}

void TestMarketService::stopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestMarketService::stopsOnSignal()
{
    QFETCH(int, signal);
    Market m;
    QString error;
    QVERIFY2(m.start({"--seed", "1"}, &error), qPrintable(error));
    QCOMPARE(get(m.port(), "/list=sh600000").status, 200);
    QCOMPARE(::kill(pid_t(m.process().processId()), signal), 0);
    QVERIFY(m.process().waitForFinished(5000));
    QCOMPARE(m.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m.process().exitCode(), 0);
    QCOMPARE(get(m.port(), "/list=sh600000").status, 0); // nobody listens any more
}

QTEST_GUILESS_MAIN(TestMarketService)
#include "tst_market_service.moc"
