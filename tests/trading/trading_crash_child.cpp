// yanlan_trading_crash_child [--rules] [--limit] LEDGER SEED [ORDERS]
//
// The child process of tst_trading_crash. It places buy and sell orders on the
// ledger file LEDGER through placeBuyOrder/placeSellOrder, one after the other,
// until it is killed, or until ORDERS orders are done when that is given. With
// --rules every account trades by the A-share rules: whole lots, costs in tFee.
//
// Stocks, sides, prices and quantities come from a random generator seeded with
// SEED. Before each order the account's cash, position and today's buys are read
// from the ledger with the quote panels' statements, and the quantity is chosen
// so that the order passes its checks (enough cash; no more than the sellable
// quantity), so every order is one the program accepts.
//
// With --limit it works with orders at a price only: it places them (some fill at once against
// the made-up book), hands quotes to the waiting orders so that some fill, and cancels some;
// every journal row it writes then comes from a fill. With --rules too, orders fill in parts
// (the book's first level is thin) and some are market orders of the exchange's types, whose
// walk books a journal row a level in one transaction. "done" follows each of these steps.
//
// Standard output: "started" once the ledger is open, then "done" after each
// completed order, one line each, written at once. An order that does not end
// Done stops the process with exit code 3 and the reason on standard error;
// wrong arguments or an unopenable ledger give exit code 2.
//
// yanlan_trading_crash_child --dividends LEDGER
//
// Credits the dividends and bonus issues of CrashEvents.h to the accounts holding the stocks,
// one event at a time through creditCorporateEvents, "done" after each, until all are
// credited (exit code 0) or it is killed; an event whose credit fails gives exit code 3.
//
// yanlan_trading_crash_child --serve
//
// For a test that kills many of them: each line "run ARGUMENTS" on standard input starts one
// such process with those arguments as a fork of this one, which costs a fraction of starting
// the program afresh (the loading of its libraries is most of that). "pid N" names the
// process, and "ended signal N" or "ended exit N" follows once it is gone; its own lines come
// in between as above. The end of standard input ends the server.

#include "CrashEvents.h"
#include "LedgerQuote.h"
#include "OrderQuotes.h"
#include "common/NumberFormat.h"
#include "trading/AShareRules.h"
#include "trading/AvailableFigures.h"
#include "trading/BuyOrder.h"
#include "trading/DividendCredit.h"
#include "trading/LimitOrder.h"
#include "trading/MarketOrder.h"
#include "trading/OrderCancel.h"
#include "trading/SellOrder.h"
#include "trading/TradeBooking.h"
#include "trading/WaitingOrders.h"

#include <QByteArrayList>
#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

using namespace yanlan;

namespace {

// Answers every question with Yes and keeps the last message for the error report.
class YesPrompter : public Prompter
{
public:
    void inform(const QString &text) override { lastMessage = text; }
    bool confirm(const QString &) override { return true; }
    QString lastMessage;
};

struct Stock
{
    const char *code;
    const char *name;
};

// events of each stock in --dividends
constexpr int CrashEventCount = 60;

const Stock Stocks[] = {
    {"sz000001", "示例股份"},
    {"sh600000", "浦江银行"},
    {"sz300750", "宁港时代"},
    {"sh601318", "平顺保险"},
};

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

using Between = std::function<int(int, int)>;

// One step with orders at a price; false with the reason on standard error when a step the
// program should accept was not.
bool orderStep(Ledger &ledger, const AccountRules &rules, const Clock &clock, YesPrompter &prompter,
               const Between &between)
{
    const AccountCode account(between(1, 3));
    const Stock &stock = Stocks[between(0, 3)];
    const QString code = QString::fromUtf8(stock.code);
    const double price = between(500, 3000) / 100.0;
    // a book a few ticks either side of the price
    const double spread = between(1, 3) / 100.0;
    // by the rules the first level is thin, so that orders fill in parts
    const bool thin = rules.of(account).enabled;
    const double bidDepth = (thin ? between(1, 6) : between(1, 30)) * 100.0;
    const double askDepth = (thin ? between(1, 6) : between(1, 30)) * 100.0;
    const StockQuote quote = parseQuote(test::bookReply(
        code, price, price, {{bidDepth, price - spread}, {5000, price - 2 * spread}},
        {{askDepth, price + spread}, {5000, price + 2 * spread}}));
    const int action = between(0, 9);

    if (action < 3) { // a quote for the waiting orders
        WaitingOrders orders(ledger, rules, clock);
        QString error;
        if (!orders.reload(&error)) {
            std::fprintf(stderr, "orders not read: %s\n", qPrintable(error));
            return false;
        }
        orders.onQuote(code, quote);
        return true;
    }
    if (action < 5) { // cancel one of the account's waiting orders
        QVector<OrderRecord> all;
        QString error;
        if (!orderstore::readOrders(ledger, account, QDate(2000, 1, 1), QDate(2999, 1, 1), &all,
                                    &error)) {
            std::fprintf(stderr, "orders not read: %s\n", qPrintable(error));
            return false;
        }
        all.removeIf([](const OrderRecord &r) { return r.state != OrderState::Waiting; });
        if (!all.isEmpty())
            cancelOrder(all.at(between(0, int(all.size()) - 1)), ledger, prompter, clock);
        return true;
    }

    const bool buy = action < 8;
    CurrentQuote current;
    QString error;
    if (!test::quoteFromLedger(ledger, account, code, QString::fromUtf8(stock.name), price,
                               QDate::currentDate(), current, &error)) {
        std::fprintf(stderr, "lookup failed: %s\n", qPrintable(error));
        return false;
    }
    current.quote = quote;
    current.prevClose = price;
    current.bestAskVolume = quote.askVolume(1);
    current.bestBidVolume = quote.bidVolume(1);
    PanelOutcome outcome;
    outcome.kind = PanelOutcome::Kind::Filled;
    if (!applyFrozenFigures(outcome, buy ? TradeSide::Buy : TradeSide::Sell, account, current,
                            ledger, &error)) {
        std::fprintf(stderr, "frozen not read: %s\n", qPrintable(error));
        return false;
    }
    // within the cage: up to two ticks past the best price on the far side, or below it
    const double limitPrice = buy ? price + between(-3, 2) / 100.0 : price - between(-3, 2) / 100.0;
    const TradeRuleSettings &settings = rules.of(account);
    int quantity = 100 * between(1, 5);
    if (buy) {
        Booking atLimit{account,    code, current.name, TradeSide::Buy, quantity,
                        limitPrice, 0,    std::nullopt};
        while (quantity > 0 && roundTo2(current.cash) < roundTo2(bookingDebit(atLimit, settings))) {
            quantity -= 100;
            atLimit.quantity = quantity;
        }
    } else {
        quantity = std::min(quantity, current.sellableQuantity / 100 * 100);
    }
    if (quantity <= 0)
        return true; // nothing this account can do with this stock now
    OrderInput input;
    input.account = account;
    input.codeText = code.mid(2);
    input.priceText = formatShort(price);
    input.quantityText = QString::number(quantity);
    // by the rules one order in three is at the market: the walk's worst level is below the
    // limit's price checked above, whose cash it then has
    const QVector<OrderKind> kinds = marketKindsOf(code);
    const bool atMarket =
        settings.enabled && between(0, 2) == 0 &&
        (buy ? limitPrice >= price + 2 * spread : limitPrice <= price - 2 * spread);
    const OrderOutcome placed =
        atMarket
            ? placeMarketOrder(input, buy ? TradeSide::Buy : TradeSide::Sell,
                               kinds.at(between(0, int(kinds.size()) - 1)), current, settings,
                               clock, ledger, prompter)
            : placeLimitOrder(input, buy ? TradeSide::Buy : TradeSide::Sell,
                              formatShort(limitPrice), current, rules, clock, ledger, prompter);
    if (placed != OrderOutcome::Done) {
        std::fprintf(stderr, "order at a price not placed (%d): %s\n", static_cast<int>(placed),
                     qPrintable(prompter.lastMessage));
        return false;
    }
    return true;
}

} // namespace

// Credits the events of every stock, the oldest first, as the program does at a start.
int creditEvents(const QString &path)
{
    Ledger ledger;
    if (!ledger.open(path)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path),
                     qPrintable(ledger.openError()));
        return 2;
    }
    say("started");
    for (int i = 0; i < CrashEventCount; ++i) {
        for (const Stock &stock : Stocks) {
            const CorporateEvent e =
                test::crashEvents(QString::fromUtf8(stock.code), CrashEventCount).at(i);
            const DividendCredits done = creditCorporateEvents(ledger, {e}, QDate::currentDate());
            if (done.failures > 0) {
                std::fprintf(stderr, "credit failed: %s\n", qPrintable(done.error));
                return 3;
            }
            say("done");
        }
    }
    return 0;
}

// The process as the usage above describes it, from its own command line.
int placeOrders(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.removeAll(QStringLiteral("--dividends")) > 0)
        return args.size() == 2 ? creditEvents(args.at(1)) : 2;
    TradeRuleSettings rules;
    rules.enabled = args.removeAll(QStringLiteral("--rules")) > 0;
    const bool atAPrice = args.removeAll(QStringLiteral("--limit")) > 0;
    AccountRules accountRules;
    accountRules.settings.fill(rules);
    const SystemClock clock;
    bool seedOk = false;
    const quint32 seed = args.size() >= 3 ? args.at(2).toUInt(&seedOk) : 0;
    const qint64 limit = args.size() >= 4 ? args.at(3).toLongLong() : -1;
    if (!seedOk) {
        std::fprintf(stderr, "usage: %s LEDGER SEED [ORDERS]\n", argv[0]);
        return 2;
    }

    Ledger ledger;
    if (!ledger.open(args.at(1))) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(args.at(1)),
                     qPrintable(ledger.openError()));
        return 2;
    }
    say("started");

    std::mt19937 rng(seed);
    auto between = [&rng](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(rng);
    };
    YesPrompter prompter;

    if (atAPrice) {
        for (qint64 done = 0; limit < 0 || done < limit; ++done) {
            if (!orderStep(ledger, accountRules, clock, prompter, between))
                return 3;
            say("done");
        }
        return 0;
    }

    for (qint64 done = 0; limit < 0 || done < limit;) {
        const AccountCode account(between(1, 3));
        const Stock &stock = Stocks[between(0, 3)];
        // cents, and now and then a third decimal that the statements have to round
        double price = between(100, 3000) / 100.0;
        if (between(0, 1) == 1)
            price += between(1, 9) / 1000.0;

        CurrentQuote current;
        QString error;
        if (!test::quoteFromLedger(ledger, account, QString::fromUtf8(stock.code),
                                   QString::fromUtf8(stock.name), price, QDate::currentDate(),
                                   current, &error)) {
            std::fprintf(stderr, "lookup failed: %s\n", qPrintable(error));
            return 3;
        }

        OrderInput input;
        input.account = account;
        input.codeText = QString::fromUtf8(stock.code).mid(2);
        input.priceText = formatShort(price);

        OrderOutcome outcome;
        if (between(0, 1) == 1 && current.sellableQuantity > 0) {
            // by the rules in whole lots: every position is whole lots
            const int quantity =
                rules.enabled
                    ? 100 * between(1, std::max(1, std::min(current.sellableQuantity, 300) / 100))
                    : between(1, std::min(current.sellableQuantity, 300));
            if (quantity > current.sellableQuantity)
                continue;
            input.quantityText = QString::number(quantity);
            outcome = placeSellOrder(input, current, rules, clock, ledger, prompter);
        } else {
            int quantity = rules.enabled ? 100 * between(1, 3) : between(1, 300);
            auto fits = [&](int q) {
                const double amount = roundTo2(q * price);
                const double costs =
                    rules.enabled
                        ? tradeCosts(rules, boardOf(current.code), TradeSide::Buy, amount).total()
                        : 0;
                return roundTo2(current.cash) >= roundTo2(amount + costs);
            };
            while (quantity > 0 && !fits(quantity))
                quantity = rules.enabled ? quantity - 100 : quantity / 2;
            if (quantity <= 0)
                continue; // this account cannot pay for this stock now
            input.quantityText = QString::number(quantity);
            outcome = placeBuyOrder(input, current, rules, clock, ledger, prompter);
        }
        if (outcome != OrderOutcome::Done) {
            std::fprintf(stderr, "order not done (%d): %s\n", static_cast<int>(outcome),
                         qPrintable(prompter.lastMessage));
            return 3;
        }
        say("done");
        ++done;
    }
    return 0;
}

namespace {

// Forks one order-placing process for each "run ..." line of standard input.
int serve(const char *program)
{
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        QByteArrayList words = QByteArray(line).trimmed().split(' ');
        if (words.value(0) != "run")
            continue;
        words[0] = program;
        std::fflush(stdout); // nothing buffered may be written twice
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 2;
        }
        if (pid == 0) {
            std::vector<char *> argv;
            for (QByteArray &word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);
            const int code = placeOrders(int(words.size()), argv.data());
            std::fflush(stdout);
            _exit(code); // not through the server's exit handlers
        }
        std::printf("pid %d\n", int(pid));
        std::fflush(stdout);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                std::perror("waitpid");
                return 2;
            }
        }
        if (WIFSIGNALED(status))
            std::printf("ended signal %d\n", WTERMSIG(status));
        else
            std::printf("ended exit %d\n", WEXITSTATUS(status));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0)
        return serve(argv[0]);
    return placeOrders(argc, argv);
}
