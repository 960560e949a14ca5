// Reading the daily history and today's minutes: the replies the service gives, the ones a
// broken or hostile service gives, and a service that keeps no history.
#include "HistoryReplies.h"
#include "TestMetaTypes.h"
#include "TestQuoteServer.h"
#include "market/HistoryClient.h"
#include "market/PriceHistory.h"
#include "market/TransferFailure.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace yanlan;
using namespace yanlan::test;

class ChartHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void soundDailyReply();
    void hostileDailyReply_data();
    void hostileDailyReply();
    void soundMinuteReply();
    void hostileMinuteReply_data();
    void hostileMinuteReply();
    void keepsTheLatestRowsAskedFor();
    void fetchOutcomes_data();
    void fetchOutcomes();
    void daysAskedForAreKeptInRange();
    void cancelEndsAWaitingRequest();

private:
    static QuoteSettings settingsFor(const TestQuoteServer &server)
    {
        QuoteSettings settings;
        settings.host = server.host();
        settings.timeoutSeconds = 3;
        return settings;
    }
};

namespace {
const QByteArray SoundDaily =
    R"({"code":"sz000001","name":"平安银行","rows":[)"
    R"({"day":"2026-12-10","open":10.52,"high":10.80,"low":10.41,"close":10.66,"volume":12345600,"turnover":131234567.89},)"
    R"({"day":"2026-12-11","open":10.66,"high":10.70,"low":10.20,"close":10.30,"volume":900,"turnover":9270}]})";
const QByteArray SoundMinutes =
    R"({"code":"sz000001","date":"2026-12-13","prevClose":10.66,"rows":[)"
    R"({"time":"09:30","price":10.55,"volume":123400,"turnover":1301870.00},)"
    R"({"time":"09:31","price":10.60,"volume":1000,"turnover":10600}]})";

QByteArray dailyWithRow(const QByteArray &row)
{
    return R"({"code":"sz000001","name":"平安银行","rows":[)" + row + "]}";
}
QByteArray minutesWithRow(const QByteArray &row)
{
    return R"({"code":"sz000001","date":"2026-12-13","prevClose":10.66,"rows":[)" + row + "]}";
}
const QByteArray GoodDay =
    R"({"day":"2026-12-10","open":10,"high":11,"low":9,"close":10.5,"volume":100,"turnover":1000})";
const QByteArray GoodMinute = R"({"time":"09:30","price":10.5,"volume":100,"turnover":1050})";
} // namespace

void ChartHistoryTest::soundDailyReply()
{
    DailyHistory history;
    QString problem;
    QVERIFY2(parseDailyHistory(SoundDaily, QStringLiteral("sz000001"), 1000, &history, &problem),
             qPrintable(problem));
    QCOMPARE(history.name, QStringLiteral("平安银行"));
    QCOMPARE(history.rows.size(), 2);
    const DailyBar &first = history.rows.at(0);
    QCOMPARE(first.day, QDate(2026, 12, 10));
    QCOMPARE(first.open, 10.52);
    QCOMPARE(first.high, 10.80);
    QCOMPARE(first.low, 10.41);
    QCOMPARE(first.close, 10.66);
    QCOMPARE(first.volume, 12345600.0);
    QCOMPARE(first.turnover, 131234567.89);
    QCOMPARE(history.rows.at(1).close, 10.30);
    // without factors every day's is 1; with them each row has its own
    QCOMPARE(first.factor, 1.0);
    QVERIFY(parseDailyHistory(dailyWithRow(QByteArray(GoodDay).replace("}", ",\"factor\":1.25}")),
                              QStringLiteral("sz000001"), 1000, &history, &problem));
    QCOMPARE(history.rows.at(0).factor, 1.25);

    // a code asked in capitals is the same security; no rows is a sound reply too
    QVERIFY(parseDailyHistory(R"({"code":"sz000001","rows":[]})", QStringLiteral("SZ000001"), 1000,
                              &history, &problem));
    QVERIFY(history.rows.isEmpty());
}

void ChartHistoryTest::hostileDailyReply_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem");

    QTest::newRow("not JSON") << QByteArray("<html>502 Bad Gateway</html>") << "not JSON";
    QTest::newRow("cut short") << SoundDaily.left(SoundDaily.size() / 2) << "not JSON";
    QTest::newRow("a list") << QByteArray("[1,2]") << "not an object";
    QTest::newRow("no code") << QByteArray(R"({"rows":[]})") << "no code";
    QTest::newRow("code a number") << QByteArray(R"({"code":1,"rows":[]})") << "code is not a text";
    QTest::newRow("another security")
        << QByteArray(R"({"code":"sh600000","rows":[]})") << "about sh600000";
    QTest::newRow("no rows") << QByteArray(R"({"code":"sz000001"})") << "no rows";
    QTest::newRow("rows an object")
        << QByteArray(R"({"code":"sz000001","rows":{}})") << "rows is not a list";
    QTest::newRow("row a number") << dailyWithRow("5") << "row 1: not an object";
    QTest::newRow("no day")
        << dailyWithRow(R"({"open":10,"high":11,"low":9,"close":10,"volume":1,"turnover":1})")
        << "row 1: no day";
    QTest::newRow("day no date") << dailyWithRow(
                                        QByteArray(GoodDay).replace("2026-12-10", "2026-02-30"))
                                 << "row 1: day is not a date";
    QTest::newRow("price as text")
        << dailyWithRow(QByteArray(GoodDay).replace("\"open\":10", "\"open\":\"10\""))
        << "row 1: open is not a number";
    QTest::newRow("price null") << dailyWithRow(QByteArray(GoodDay).replace("\"close\":10.5",
                                                                            "\"close\":null"))
                                << "row 1: close is not a number";
    QTest::newRow("no turnover") << dailyWithRow(
                                        QByteArray(GoodDay).replace(",\"turnover\":1000", ""))
                                 << "row 1: no turnover";
    QTest::newRow("huge price") << dailyWithRow(
                                       QByteArray(GoodDay).replace("\"high\":11", "\"high\":1e300"))
                                << "row 1: high out of range";
    QTest::newRow("past double") << dailyWithRow(QByteArray(GoodDay).replace("\"high\":11",
                                                                             "\"high\":1e999"))
                                 << "";
    QTest::newRow("negative volume")
        << dailyWithRow(QByteArray(GoodDay).replace("\"volume\":100", "\"volume\":-100"))
        << "row 1: volume out of range";
    QTest::newRow("huge turnover")
        << dailyWithRow(QByteArray(GoodDay).replace("\"turnover\":1000", "\"turnover\":1e17"))
        << "row 1: turnover out of range";
    QTest::newRow("zero prices")
        << dailyWithRow(
               R"({"day":"2026-12-10","open":0,"high":0,"low":0,"close":0,"volume":0,"turnover":0})")
        << "row 1: open out of range";
    // prices a quote could not have either: no more than a tenth of the smallest tick
    QTest::newRow("a price of 1e-300")
        << dailyWithRow(QByteArray(GoodDay).replace("\"low\":9", "\"low\":1e-300"))
        << "row 1: low out of range";
    QTest::newRow("a price of 0.001")
        << dailyWithRow(QByteArray(GoodDay).replace("\"close\":10.5", "\"close\":0.001"))
        << "row 1: close out of range";
    QTest::newRow("low above open")
        << dailyWithRow(QByteArray(GoodDay).replace("\"low\":9", "\"low\":10.2"))
        << "row 1: prices do not fit between low and high";
    QTest::newRow("high under close")
        << dailyWithRow(QByteArray(GoodDay).replace("\"high\":11", "\"high\":10.4"))
        << "row 1: prices do not fit between low and high";
    QTest::newRow("factor zero") << dailyWithRow(QByteArray(GoodDay).replace("}", ",\"factor\":0}"))
                                 << "row 1: factor out of range";
    QTest::newRow("factor as text")
        << dailyWithRow(QByteArray(GoodDay).replace("}", ",\"factor\":\"1.2\"}"))
        << "row 1: factor is not a number";
    QTest::newRow("days twice") << dailyWithRow(GoodDay + "," + GoodDay)
                                << "row 2: day not after the row before";
    QTest::newRow("days backwards")
        << dailyWithRow(GoodDay + "," + QByteArray(GoodDay).replace("2026-12-10", "2026-12-09"))
        << "row 2: day not after the row before";
}

void ChartHistoryTest::hostileDailyReply()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);
    DailyHistory history;
    history.name = QStringLiteral("before");
    QString found;
    QVERIFY(!parseDailyHistory(json, QStringLiteral("sz000001"), 1000, &history, &found));
    QVERIFY2(found.contains(problem), qPrintable(found));
    QVERIFY(!found.isEmpty());
    // nothing of a failed read is kept
    QCOMPARE(history.name, QStringLiteral("before"));
}

void ChartHistoryTest::soundMinuteReply()
{
    MinuteHistory history;
    QString problem;
    QVERIFY2(parseMinuteHistory(SoundMinutes, QStringLiteral("sz000001"), &history, &problem),
             qPrintable(problem));
    QCOMPARE(history.date, QDate(2026, 12, 13));
    QCOMPARE(history.prevClose, 10.66);
    QCOMPARE(history.rows.size(), 2);
    QCOMPARE(history.rows.at(0).time, QTime(9, 30));
    QCOMPARE(history.rows.at(0).price, 10.55);
    QCOMPARE(history.rows.at(0).volume, 123400.0);
    QCOMPARE(history.rows.at(0).turnover, 1301870.0);
    QCOMPARE(history.rows.at(1).time, QTime(9, 31));
}

void ChartHistoryTest::hostileMinuteReply_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem");

    QTest::newRow("no date") << QByteArray(R"({"code":"sz000001","prevClose":10,"rows":[]})")
                             << "no date";
    QTest::newRow("date no date")
        << QByteArray(R"({"code":"sz000001","date":"today","prevClose":10,"rows":[]})")
        << "date is not a date";
    QTest::newRow("no previous close")
        << QByteArray(R"({"code":"sz000001","date":"2026-12-13","rows":[]})") << "no prevClose";
    QTest::newRow("previous close zero")
        << QByteArray(R"({"code":"sz000001","date":"2026-12-13","prevClose":0,"rows":[]})")
        << "prevClose out of range";
    QTest::newRow("prevClose 1e-300")
        << QByteArray(R"({"code":"sz000001","date":"2026-12-13","prevClose":1e-300,"rows":[]})")
        << "prevClose out of range";
    QTest::newRow("previous close as text")
        << QByteArray(R"({"code":"sz000001","date":"2026-12-13","prevClose":"10","rows":[]})")
        << "prevClose is not a number";
    QTest::newRow("another security")
        << QByteArray(R"({"code":"sz000002","date":"2026-12-13","prevClose":10,"rows":[]})")
        << "about sz000002";
    QTest::newRow("time no time") << minutesWithRow(
                                         QByteArray(GoodMinute).replace("09:30", "25:61"))
                                  << "row 1: time is not HH:mm";
    QTest::newRow("time a number")
        << minutesWithRow(QByteArray(GoodMinute).replace("\"09:30\"", "930"))
        << "row 1: time is not a text";
    QTest::newRow("price zero")
        << minutesWithRow(QByteArray(GoodMinute).replace("\"price\":10.5", "\"price\":0"))
        << "row 1: price out of range";
    QTest::newRow("volume as text")
        << minutesWithRow(QByteArray(GoodMinute).replace("\"volume\":100", "\"volume\":\"100\""))
        << "row 1: volume is not a number";
    QTest::newRow("negative turnover")
        << minutesWithRow(QByteArray(GoodMinute).replace("\"turnover\":1050", "\"turnover\":-1"))
        << "row 1: turnover out of range";
    QTest::newRow("minutes twice")
        << minutesWithRow(GoodMinute + "," + GoodMinute) << "row 2: time not after the row before";
}

void ChartHistoryTest::hostileMinuteReply()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);
    MinuteHistory history;
    history.prevClose = 1;
    QString found;
    QVERIFY(!parseMinuteHistory(json, QStringLiteral("sz000001"), &history, &found));
    QVERIFY2(found.contains(problem), qPrintable(found));
    QCOMPARE(history.prevClose, 1.0);
}

void ChartHistoryTest::keepsTheLatestRowsAskedFor()
{
    const QVector<DailyBar> rows = sampleDays(30, QDate(2026, 12, 14), 10);
    DailyHistory history;
    QString problem;
    QVERIFY(parseDailyHistory(dailyHistoryJson(QStringLiteral("sz000001"), QString(), rows),
                              QStringLiteral("sz000001"), 20, &history, &problem));
    QCOMPARE(history.rows.size(), 20);
    QCOMPARE(history.rows.constFirst().day, rows.at(10).day);
    QCOMPARE(history.rows.constLast().day, rows.constLast().day);
}

void ChartHistoryTest::fetchOutcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<HistoryStatus>("expected");
    QTest::addColumn<QString>("cause");

    const QByteArray daily =
        dailyHistoryJson(QStringLiteral("sz000001"), QStringLiteral("平安银行"),
                         sampleDays(250, QDate(2026, 12, 14), 10.66));
    QTest::newRow("read") << 200 << daily << HistoryStatus::Read << QString();
    QTest::newRow("not offered") << 404 << QByteArray("unknown code") << HistoryStatus::NotOffered
                                 << transferFailureCause(0, 404, 3);
    QTest::newRow("server error") << 500 << QByteArray("boom") << HistoryStatus::Failed
                                  << transferFailureCause(0, 500, 3);
    QTest::newRow("broken reply") << 200 << daily.left(100) << HistoryStatus::Failed
                                  << malformedReplyCause();
}

void ChartHistoryTest::fetchOutcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(HistoryStatus, expected);
    QFETCH(QString, cause);

    TestQuoteServer server;
    const QString code = QStringLiteral("sz000001");
    server.setReply(dailyTarget(code), status, body);
    // the minutes of a service that answers like this
    const QByteArray minutes =
        status == 200 && expected == HistoryStatus::Read ? SoundMinutes : body;
    server.setReply(minuteTarget(code), status, minutes);

    HistoryClient client(settingsFor(server));
    const DailyHistoryResult daily = client.fetchDaily(code);
    QCOMPARE(daily.status, expected);
    QCOMPARE(daily.cause, cause);
    const MinuteHistoryResult minute = client.fetchMinutes(code);
    QCOMPARE(minute.status, expected);
    QCOMPARE(minute.cause, cause);
    if (expected == HistoryStatus::Read) {
        QCOMPARE(daily.history.rows.size(), 250);
        QCOMPARE(daily.history.rows.constLast().close, 10.66);
        QCOMPARE(minute.history.rows.size(), 2);
    } else {
        QVERIFY(!daily.error.isEmpty());
        QVERIFY(daily.history.rows.isEmpty());
    }
    QCOMPARE(server.requestedTargets(), (QStringList{dailyTarget(code), minuteTarget(code)}));
}

void ChartHistoryTest::daysAskedForAreKeptInRange()
{
    TestQuoteServer server;
    HistoryClient client(settingsFor(server));
    client.fetchDaily(QStringLiteral("sh600000"), 5000);
    client.fetchDaily(QStringLiteral("sh600000"), 0);
    client.fetchDaily(QStringLiteral("sh600000"), 60);
    QCOMPARE(server.requestedTargets(), (QStringList{dailyTarget(QStringLiteral("sh600000"), 1000),
                                                     dailyTarget(QStringLiteral("sh600000"), 1),
                                                     dailyTarget(QStringLiteral("sh600000"), 60)}));
}

void ChartHistoryTest::cancelEndsAWaitingRequest()
{
    TestQuoteServer server;
    server.setDelay(2500);
    std::atomic_bool cancel{false};
    QuoteSettings settings = settingsFor(server);
    settings.timeoutSeconds = 5;
    HistoryClient client(settings, &cancel);
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cancel = true;
    });
    QElapsedTimer timer;
    timer.start();
    const DailyHistoryResult result = client.fetchDaily(QStringLiteral("sz000001"));
    canceller.join();
    QCOMPARE(result.status, HistoryStatus::Failed);
    // well before the server would have answered
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
}

QTEST_GUILESS_MAIN(ChartHistoryTest)
#include "tst_chart_history.moc"
