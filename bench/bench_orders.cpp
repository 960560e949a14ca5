// Orders at a price: one cycle of quotes against 10,000 waiting orders over 1,000 codes when
// none fills (the waiting orders read from the ledger, every quote matched), and one fill
// booked against the same statements stepped through the SQLite C API on the same connection.
//
// By the A-share rules: 10,000 waiting orders of one code matched against one snapshot that moves
// every order's queue, and a market order's walk over three levels booked, against the same
// statements stepped through the engine.
//
//   bench_orders        prints match_10k_ms, fill_ms, fill_sqlite_ms, fill_vs_sqlite,
//                       match_snapshot_10k_ms, market_order_ms, market_order_sqlite_ms,
//                       market_order_vs_sqlite
#include "BenchSupport.h"

#include "market/StockQuote.h"
#include "storage/Ledger.h"
#include "storage/LedgerSchema.h"
#include "trading/MarketOrder.h"
#include "trading/OrderFill.h"
#include "trading/OrderStore.h"
#include "trading/QuoteMatching.h"
#include "trading/WaitingOrders.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

constexpr int CodeCount = 1000;
constexpr int OrderCount = 10000;
constexpr int Runs = 5;
constexpr int Fills = 50;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void fail(const QString &what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    std::exit(1);
}

QString codeOf(int i)
{
    return (i % 2 ? QStringLiteral("sh60%1") : QStringLiteral("sz00%1"))
        .arg(i, 4, 10, QLatin1Char('0'));
}

// A quote at 10 yuan with a full book: asks from 10.00 up, bids from 9.99 down.
StockQuote quoteAt10(const QString &code)
{
    QStringList fields{QStringLiteral("样本"),    QStringLiteral("10"),   QStringLiteral("10"),
                       QStringLiteral("10"),      QStringLiteral("10.2"), QStringLiteral("9.8"),
                       QStringLiteral("9.99"),    QStringLiteral("10"),   QStringLiteral("1000000"),
                       QStringLiteral("10000000")};
    for (int k = 0; k < 5; ++k)
        fields << QStringLiteral("10000") << QString::number(9.99 - 0.01 * k, 'f', 2);
    for (int k = 0; k < 5; ++k)
        fields << QStringLiteral("10000") << QString::number(10.00 + 0.01 * k, 'f', 2);
    fields << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
           << QStringLiteral("10:00:00") << QStringLiteral("00");
    return parseQuote(
        QStringLiteral("var hq_str_%1=\"%2\";").arg(code, fields.join(QLatin1Char(','))));
}

void stepRaw(sqlite3 *db, const QStringList &statements)
{
    for (const QString &sql : statements) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) !=
            SQLITE_OK)
            fail(QStringLiteral("cannot prepare %1: %2")
                     .arg(sql, QString::fromUtf8(sqlite3_errmsg(db))));
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                sqlite3_column_text(statement, c);
        }
        sqlite3_finalize(statement);
    }
}

// Answers every question with Yes and counts the messages.
class YesPrompter : public Prompter
{
public:
    void inform(const QString &) override { ++messages; }
    bool confirm(const QString &) override { return true; }
    int messages = 0;
};

// A quote of `code` at `latest` with `bids` and `asks` (shares at price, best first).
StockQuote quoteWithBook(const QString &code, double latest,
                         const QVector<std::pair<int, double>> &bids,
                         const QVector<std::pair<int, double>> &asks)
{
    QStringList fields{QStringLiteral("样本"),
                       QStringLiteral("10"),
                       QStringLiteral("10"),
                       QString::number(latest),
                       QStringLiteral("10.2"),
                       QStringLiteral("9.8"),
                       QString::number(bids.value(0).second),
                       QString::number(asks.value(0).second),
                       QStringLiteral("1000000"),
                       QStringLiteral("10000000")};
    for (const auto *side : {&bids, &asks}) {
        for (int k = 0; k < 5; ++k)
            fields << QString::number(side->value(k).first)
                   << QString::number(side->value(k).second, 'f', 2);
    }
    fields << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
           << QStringLiteral("10:00:00") << QStringLiteral("00");
    return parseQuote(
        QStringLiteral("var hq_str_%1=\"%2\";").arg(code, fields.join(QLatin1Char(','))));
}

// 10,000 buys of account 1 (by the rules) at 9.95 on one code, each with 50,000 shares ahead;
// the snapshot trades 1,000 shares at 9.95: every queue moves, none fills. CPU time of the
// match, the queues written; median of Runs.
double matchSnapshot(Ledger &ledger, const AccountRules &rules, const Clock &clock)
{
    const QString code = QStringLiteral("sz002594");
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QString error;
    if (!ledger.beginTransaction(&error))
        fail(error);
    for (int i = 0; i < OrderCount; ++i) {
        if (!ledger.execute(QStringLiteral("INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,"
                                           "Frozen,Placed,Day,Ahead) VALUES (1,'%1','样本',1,9.95,"
                                           "100,1000,'%2 09:31:00','%2',50000)")
                                .arg(code, day),
                            &error))
            fail(error);
    }
    if (!ledger.commitTransaction(&error))
        fail(error);
    QVector<WaitingOrder> waiting;
    if (!orderstore::readWaiting(ledger, code, &waiting, &error))
        fail(error);
    const StockQuote quote =
        quoteWithBook(code, 9.95, {{5000, 9.95}, {5000, 9.94}}, {{5000, 9.96}, {5000, 9.97}});
    QVector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const double start = cpuMs();
        const QuoteMatchResult result =
            matchQuote(code, quote, waiting, rules, clock, ledger, 1000);
        times << cpuMs() - start;
        if (!result.events.isEmpty() || result.queues.size() != OrderCount ||
            !result.failure.isEmpty())
            fail(QStringLiteral("the snapshot filled %1, moved %2 queues: %3")
                     .arg(result.events.size())
                     .arg(result.queues.size())
                     .arg(result.failure));
    }
    if (!ledger.execute(QStringLiteral("DELETE FROM tOrder WHERE GP='%1'").arg(code), &error))
        fail(error);
    return median(times);
}

// A market buy of 1,000 over three ask levels on a code of its own (its walk, checks, question
// and booking), and the statements it ran stepped by the engine alone for an order of the same
// shape; CPU time, sum over Fills.
std::pair<double, double> marketOrders(Ledger &ledger, const AccountRules &rules,
                                       const Clock &clock)
{
    double program = 0;
    double engine = 0;
    QString error;
    for (int i = 0; i < Fills; ++i) {
        const QString code = QStringLiteral("sz301%1").arg(i, 3, 10, QLatin1Char('0'));
        CurrentQuote current;
        current.code = code;
        current.name = QStringLiteral("样本");
        current.price = 10;
        current.cash = 1e8;
        current.prevClose = 10;
        current.quote =
            quoteWithBook(code, 10, {{300, 9.99}}, {{300, 10.00}, {500, 10.01}, {1000, 10.02}});
        current.bestAskVolume = 300;
        current.bestBidVolume = 300;
        OrderInput input;
        input.account = AccountCode(1);
        input.codeText = code.mid(2);
        input.priceText = QStringLiteral("10");
        input.quantityText = QStringLiteral("1000");
        QStringList statements;
        YesPrompter yes;
        ledger.setStatementObserver([&statements](const QString &sql) { statements << sql; });
        double start = cpuMs();
        const OrderOutcome outcome =
            placeMarketOrder(input, TradeSide::Buy, OrderKind::FiveLevelsCancel, current,
                             rules.of(AccountCode(1)), clock, ledger, yes);
        program += cpuMs() - start;
        ledger.setStatementObserver({});
        if (outcome != OrderOutcome::Done)
            fail(QStringLiteral("the market order did not book"));
        // the same statements for the next order number, as the engine would run them
        LedgerRows rows;
        if (!ledger.select(QStringLiteral("SELECT MAX(OrderID) FROM tOrder"), rows, &error))
            fail(error);
        const qint64 id = rows.integer(0, 0);
        const QRegularExpression ofOrder(QStringLiteral("OrderID(<>|=)%1\\b").arg(id));
        const QRegularExpression fillOf(QStringLiteral("\\),%1,").arg(id));
        for (QString &sql : statements) {
            sql.replace(ofOrder, QStringLiteral("OrderID\\1%1").arg(id + 1));
            sql.replace(fillOf, QStringLiteral("),%1,").arg(id + 1));
        }
        statements.prepend(QStringLiteral("BEGIN"));
        statements.append(QStringLiteral("COMMIT"));
        start = cpuMs();
        stepRaw(ledger.handle(), statements);
        engine += cpuMs() - start;
    }
    return {program, engine};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Sys.dat"));
    QString error;
    if (!createLedgerFile(path, &error))
        fail(error);
    Ledger ledger;
    if (!ledger.open(path))
        fail(ledger.openError());
    if (!ledger.execute(QStringLiteral("UPDATE tAccount SET YE=1000000000,Init=1000000000"),
                        &error))
        fail(error);

    // ten buys a code below the market, spread over the three accounts: none fills
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (!ledger.beginTransaction(&error))
        fail(error);
    for (int i = 0; i < OrderCount; ++i) {
        if (!ledger.execute(
                QStringLiteral("INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,Frozen,"
                               "Placed,Day) VALUES (%1,'%2','样本',1,%3,100,%4,'%5 09:31:00','%5')")
                    .arg(1 + i % 3)
                    .arg(codeOf(i % CodeCount))
                    .arg(9.5 - 0.01 * (i / CodeCount))
                    .arg(100 * (9.5 - 0.01 * (i / CodeCount)))
                    .arg(day),
                &error))
            fail(error);
    }
    if (!ledger.commitTransaction(&error))
        fail(error);

    QVector<std::pair<QString, StockQuote>> cycle;
    for (int i = 0; i < CodeCount; ++i)
        cycle.append({codeOf(i), quoteAt10(codeOf(i))});

    AccountRules rules;
    ConsolePrompter prompter;
    const SystemClock clock;
    QVector<double> matching;
    for (int run = 0; run < Runs; ++run) {
        WaitingOrders orders(ledger, rules, clock);
        int changes = 0;
        QObject::connect(&orders, &WaitingOrders::ordersChanged, [&changes] { ++changes; });
        const double start = cpuMs();
        if (!orders.reload(&error))
            fail(error);
        for (const auto &[code, quote] : std::as_const(cycle))
            orders.onQuote(code, quote);
        matching << cpuMs() - start;
        if (changes != 0 || orders.codes().size() != CodeCount)
            fail(QStringLiteral("the cycle changed %1 times; %2 codes wait")
                     .arg(changes)
                     .arg(orders.codes().size()));
    }
    printFigure("match_10k_ms", median(matching));

    // one fill: a buy at the market's 卖一 on a code of its own; the same statements again
    // (naming a second such order) stepped by the engine alone
    sqlite3 *db = ledger.handle();
    double program = 0;
    double engine = 0;
    for (int i = 0; i < Fills; ++i) {
        WaitingOrder order;
        order.account = AccountCode(1);
        order.code = QStringLiteral("sz300%1").arg(i, 3, 10, QLatin1Char('0'));
        order.name = QStringLiteral("样本");
        order.limit = 10;
        order.quantity = 100;
        order.frozen = 1000;
        order.day = QDate::currentDate();
        WaitingOrder twin = order;
        if (!orderstore::insertWaiting(ledger, order, clock.now(), &order.id, &error) ||
            !orderstore::insertWaiting(ledger, twin, clock.now(), &twin.id, &error))
            fail(error);
        QStringList statements;
        ledger.setStatementObserver([&statements](const QString &sql) { statements << sql; });
        double start = cpuMs();
        const FillOutcome outcome =
            fillWaitingOrder(order, 10, rules.of(order.account), clock, ledger);
        program += cpuMs() - start;
        ledger.setStatementObserver({});
        if (outcome.kind != FillOutcome::Kind::Filled)
            fail(QStringLiteral("the fill did not book: ") + outcome.text);
        const QRegularExpression id(QStringLiteral("OrderID(<>|=)%1\\b").arg(order.id));
        for (QString &sql : statements)
            sql.replace(id, QStringLiteral("OrderID\\1%1").arg(twin.id));
        statements.prepend(QStringLiteral("BEGIN"));
        statements.append(QStringLiteral("COMMIT"));
        start = cpuMs();
        stepRaw(db, statements);
        engine += cpuMs() - start;
    }
    printFigure("fill_ms", program / Fills);
    printFigure("fill_sqlite_ms", engine / Fills);
    printFigure("fill_vs_sqlite", program / engine);
    if (prompter.messages != 0)
        fail(QStringLiteral("a message was shown"));

    AccountRules byRules;
    byRules.settings[0].enabled = true;
    printFigure("match_snapshot_10k_ms", matchSnapshot(ledger, byRules, clock));
    const auto [market, marketEngine] = marketOrders(ledger, byRules, clock);
    printFigure("market_order_ms", market / Fills);
    printFigure("market_order_sqlite_ms", marketEngine / Fills);
    printFigure("market_order_vs_sqlite", market / marketEngine);
    return 0;
}
