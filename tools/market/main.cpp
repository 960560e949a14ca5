// yanlan-market: a simulated quote service answering /list=<code> in the usual
// `var hq_str_...` form, a browsable list of every quoted security, and the daily and
// minute history of each.

#include "MarketClock.h"
#include "QuoteEngine.h"
#include "Service.h"
#include "Session.h"
#include "Universe.h"

#include <httplib.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <thread>

using namespace market;

namespace {

struct Options
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 18080;
    std::optional<std::uint64_t> seed;
    ClockMode clock = ClockMode::Always;
    QDateTime startAt; // invalid: the machine's time
    int latencyMs = 0;
    Faults faults;
    QHash<QString, Pin> pins; // prefixed code in lower case → what it is held to
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "yanlan-market: %s\n", qPrintable(message));
    std::exit(2);
}

// Splits "CODE=VALUE"; the code is compared in lower case like the quote paths.
std::pair<QString, QString> codeAssignment(const QString &option, const QString &text)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0 || eq == text.size() - 1)
        fail(QStringLiteral("--%1 expects CODE=VALUE, got \"%2\"").arg(option, text));
    return {text.left(eq).trimmed().toLower(), text.mid(eq + 1).trimmed()};
}

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Simulated A-share quote service.\n"
        "  GET /list=<code>[,<code>...]     quote lines, e.g. /list=sz000001\n"
        "  GET /finance/stockscreener       HTML table of every quoted security\n"
        "  GET /kline?code=<code>&days=N    daily bars of the last N trading days (JSON)\n"
        "  GET /minute?code=<code>          today's minutes so far (JSON)\n"
        "  GET /events?code=<code>&days=N   dividends and bonus issues (JSON)"));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("listen"),
         QStringLiteral(
             "Address to listen on; port 0 picks a free port (default 127.0.0.1:18080)."),
         QStringLiteral("HOST:PORT")});
    parser.addOption(
        {QStringLiteral("clock"),
         QStringLiteral("When the market trades: always (every day, all day; the default) or "
                        "exchange (weekdays 09:30-11:30 and 13:00-15:00)."),
         QStringLiteral("MODE")});
    parser.addOption(
        {QStringLiteral("seed"),
         QStringLiteral("Fixed figures depending only on N and the code, not on date or time."),
         QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("start-at"),
         QStringLiteral("Start the service's clock at this local time (yyyy-MM-ddTHH:mm:ss); it "
                        "runs on from there."),
         QStringLiteral("TIME")});
    parser.addOption({QStringLiteral("latency-ms"),
                      QStringLiteral("Wait N milliseconds before answering each request."),
                      QStringLiteral("N")});
    parser.addOption(
        {QStringLiteral("fail"),
         QStringLiteral(
             "Answer requests naming CODE with HTTP STATUS (repeatable), e.g. sz000002=500."),
         QStringLiteral("CODE=STATUS")});
    parser.addOption(
        {QStringLiteral("pin"),
         QStringLiteral("Hold CODE from the service's first day on (repeatable): limit-up or "
                        "limit-down (sealed from the opening auction) or suspended."),
         QStringLiteral("CODE=STATE")});
    parser.addOption(
        {QStringLiteral("malformed"),
         QStringLiteral("Answer quotes of CODE with a broken body (repeatable); KIND is noquote, "
                        "short, empty or garbage."),
         QStringLiteral("CODE=KIND")});
}

// "HOST:PORT" of --listen into the options.
void readListen(const QString &listen, Options &o)
{
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&ok) : 0;
    if (!ok || port < 0 || port > 65535)
        fail(QStringLiteral("--listen expects HOST:PORT, got \"%1\"").arg(listen));
    o.host = listen.left(colon);
    o.port = port;
}

// The answers --fail and --malformed spoil.
Faults readFaults(const QCommandLineParser &parser)
{
    Faults faults;
    for (const QString &v : parser.values(QStringLiteral("fail"))) {
        const auto [code, statusText] = codeAssignment(QStringLiteral("fail"), v);
        bool ok = false;
        const int status = statusText.toInt(&ok);
        if (!ok || status < 100 || status > 599)
            fail(QStringLiteral("--fail %1: status must be 100..599").arg(v));
        faults.failures.insert(code, status);
    }
    static const QHash<QString, Malformed> kinds{{QStringLiteral("noquote"), Malformed::NoQuote},
                                                 {QStringLiteral("short"), Malformed::Short},
                                                 {QStringLiteral("empty"), Malformed::Empty},
                                                 {QStringLiteral("garbage"), Malformed::Garbage}};
    for (const QString &v : parser.values(QStringLiteral("malformed"))) {
        const auto [code, kind] = codeAssignment(QStringLiteral("malformed"), v);
        if (!kinds.contains(kind))
            fail(QStringLiteral("--malformed %1: KIND must be noquote, short, empty or garbage")
                     .arg(v));
        faults.malformed.insert(code, kinds.value(kind));
    }
    return faults;
}

// What --pin holds each code to.
QHash<QString, Pin> readPins(const QCommandLineParser &parser)
{
    static const QHash<QString, Pin> states{{QStringLiteral("limit-up"), Pin::LimitUp},
                                            {QStringLiteral("limit-down"), Pin::LimitDown},
                                            {QStringLiteral("suspended"), Pin::Suspended}};
    QHash<QString, Pin> pins;
    for (const QString &v : parser.values(QStringLiteral("pin"))) {
        const auto [code, state] = codeAssignment(QStringLiteral("pin"), v);
        if (!states.contains(state))
            fail(
                QStringLiteral("--pin %1: STATE must be limit-up, limit-down or suspended").arg(v));
        pins.insert(code, states.value(state));
    }
    return pins;
}

// Every pinned code must be a quoted stock or fund: an index has no limits of its own.
void checkPins(const QHash<QString, Pin> &pins, const Universe &universe)
{
    for (auto it = pins.cbegin(); it != pins.cend(); ++it) {
        const Security *s = universe.find(it.key());
        if (!s)
            fail(QStringLiteral("--pin %1: no such quoted security").arg(it.key()));
        if (s->isIndex())
            fail(QStringLiteral("--pin %1: an index cannot be pinned").arg(it.key()));
    }
}

Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(app.arguments()))
        fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (!parser.positionalArguments().isEmpty())
        fail(
            QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    Options o;
    if (parser.isSet(QStringLiteral("listen")))
        readListen(parser.value(QStringLiteral("listen")), o);
    if (parser.isSet(QStringLiteral("clock"))) {
        const QString mode = parser.value(QStringLiteral("clock"));
        if (mode == QLatin1String("always"))
            o.clock = ClockMode::Always;
        else if (mode == QLatin1String("exchange"))
            o.clock = ClockMode::Exchange;
        else
            fail(QStringLiteral("--clock expects always or exchange, got \"%1\"").arg(mode));
    }
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        o.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            fail(QStringLiteral("--seed expects a non-negative integer"));
    }
    if (parser.isSet(QStringLiteral("start-at"))) {
        const QString text = parser.value(QStringLiteral("start-at"));
        o.startAt = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')),
                                          Qt::ISODate);
        if (!o.startAt.isValid())
            fail(QStringLiteral(
                     "--start-at expects a local time like 2026-12-14T10:00:00, got \"%1\"")
                     .arg(text));
    }
    if (parser.isSet(QStringLiteral("latency-ms"))) {
        bool ok = false;
        o.latencyMs = parser.value(QStringLiteral("latency-ms")).toInt(&ok);
        if (!ok || o.latencyMs < 0)
            fail(QStringLiteral("--latency-ms expects a non-negative integer"));
    }
    o.faults = readFaults(parser);
    o.pins = readPins(parser);
    return o;
}

// The service's paths, an optional delay before each answer, and plain-text error pages.
void route(httplib::Server &svr, Service &service, int latency)
{
    if (latency > 0) {
        svr.set_pre_routing_handler([latency](const httplib::Request &, httplib::Response &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(latency));
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    svr.Get(R"(/list=([^/]*))", [&service](const httplib::Request &req, httplib::Response &res) {
        service.quotes(req, res);
    });
    svr.Get("/finance/stockscreener", [&service](const httplib::Request &, httplib::Response &res) {
        service.listPage(res);
    });
    svr.Get("/kline", [&service](const httplib::Request &req, httplib::Response &res) {
        service.dailyHistory(req, res);
    });
    svr.Get("/events", [&service](const httplib::Request &req, httplib::Response &res) {
        service.events(req, res);
    });
    svr.Get("/minute", [&service](const httplib::Request &req, httplib::Response &res) {
        service.minuteHistory(req, res);
    });
    svr.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request &, httplib::Response &res) {
            if (res.body.empty()) // keep the text of a --fail answer
                res.set_content(res.status == 404 ? "not found\n"
                                                  : "error " + std::to_string(res.status) + "\n",
                                "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
}

// Answers until SIGINT or SIGTERM, taken by a thread of its own; false when listening ended
// by itself.
bool serveUntilSignalled(httplib::Server &svr, const sigset_t &stopSignals)
{
    std::atomic<bool> signalled{false}, listening{true};
    std::thread stopper([&svr, &signalled, &listening, stopSignals] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        // a signal right at start-up may come before the server runs, when stop() does nothing
        while (listening) {
            svr.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool ok = svr.listen_after_bind();
    listening = false;
    const bool bySignal = signalled;
    // listening ended on its own: wake the waiting thread so it can be joined. SIGTERM is blocked
    // in every thread and that one takes it with sigwait(), so it ends nothing.
    if (!bySignal)
        // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread)
        pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok || bySignal;
}

// Binds the server to the address of --listen (a free port for port 0) and returns the port.
int bindListening(httplib::Server &svr, const Options &options)
{
    // cpp-httplib listens with a backlog of 5, too short when a client opens a hundred
    // connections at once: the excess handshakes stall on SYN retries for seconds. Remember the
    // listening socket so its backlog can be raised once it is bound.
    // (the server keeps the callback, so it holds the number itself rather than a reference)
    const auto listenSocket = std::make_shared<int>(-1);
    svr.set_socket_options([listenSocket](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        *listenSocket = sock;
    });

    const std::string host = options.host.toStdString();
    int port = options.port;
    if (port == 0)
        port = svr.bind_to_any_port(host);
    else if (!svr.bind_to_port(host, port))
        port = -1;
    if (port <= 0)
        fail(QStringLiteral("cannot listen on %1:%2").arg(options.host).arg(options.port));

    if (*listenSocket >= 0)
        ::listen(*listenSocket, SOMAXCONN); // on a listening socket this only changes the backlog
    return port;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yanlan-market"));
    const Options options = parseOptions(app);

    Universe universe;
    QString error;
    if (!universe.load(&error))
        fail(error);
    checkPins(options.pins, universe);
    if (!QStringEncoder("GBK").isValid())
        fail(QStringLiteral("this Qt build has no GBK encoder"));

    // SIGINT/SIGTERM are taken by a dedicated thread; block them before any other thread exists
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN); // a client hanging up mid-answer must not end the service

    const SystemMarketClock clock =
        options.startAt.isValid() ? SystemMarketClock(options.startAt) : SystemMarketClock();
    const Session session(options.clock, options.seed);
    // pins hold from the day the service starts on; the days before it follow the walk
    const QuoteEngine engine(session, clock, Pins{options.pins, session.at(clock.now()).walkDay});
    Service service(universe, engine, options.faults);
    httplib::Server svr;
    svr.new_task_queue = [] { return new httplib::ThreadPool(128); };
    // answer at once: headers and body go out in separate writes
    svr.set_tcp_nodelay(true);
    route(svr, service, options.latencyMs);

    const int port = bindListening(svr, options);
    std::printf("listening on %s:%d\n", qPrintable(options.host), port);
    std::fflush(stdout);

    return serveUntilSignalled(svr, stopSignals) ? 0 : 1;
}
