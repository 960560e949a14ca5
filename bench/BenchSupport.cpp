/*
 * Shared helpers for the benchmarks. They read --market and --stock-list into options, start the
 * quote service on a loopback port and read back the address it prints, pick evenly spaced stock
 * codes from the CSV list, count prompts, and measure memory and time. BenchWorld::prepare runs
 * these steps in a fixed order: it reads the codes, starts the service, then creates a ledger file
 * in its temporary folder for the caller's fill function. The first step that fails stops the rest
 * and reports on stderr. MarketProcess owns its child process and stops it when destroyed.
 */
#include "BenchSupport.h"

#include "storage/LedgerSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <cstdio>

namespace yanlan::bench {

// The defaults are the service binary beside this executable and the list in the source tree; a
// flag given later replaces either one.
BenchOptions BenchOptions::fromArguments(const QStringList &arguments)
{
    BenchOptions options;
    options.marketPath =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("yanlan-market"));
    options.stockListPath = QStringLiteral(YANLAN_SOURCE_DIR "/data/a-share-list.csv");
    // A flag is taken only when a value follows it, so a trailing "--market" is ignored. ++i
    // consumes the value so it is never read as a flag, and when a flag repeats, the last one
    // wins.
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--market"))
            options.marketPath = arguments.at(++i);
        else if (arguments.at(i) == QLatin1String("--stock-list"))
            options.stockListPath = arguments.at(++i);
    }
    return options;
}

// Fixed seed 1, so each run gets the same figures from the service.
MarketProcess::MarketProcess(const QString &program, int latencyMs)
    : MarketProcess(program, {QStringLiteral("--seed"), QStringLiteral("1"),
                              QStringLiteral("--latency-ms"), QString::number(latencyMs)})
{
}

MarketProcess::MarketProcess(const QString &program, const QStringList &arguments)
{
    // The service's stderr passes straight through, while stdout stays readable here for the
    // address line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free port; the real one is learned from the first line the
    // service prints.
    m_process.start(program,
                    QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0")} +
                        arguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("%1: %2").arg(program, m_process.errorString());
        return;
    }
    // the service's first line names the port it got
    const QString prefix = QStringLiteral("listening on ");
    // Waits until a whole line is buffered; each wait lasts up to 10 s, and a wait that times out
    // leaves m_host empty.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(10000)) {
            m_error = QStringLiteral("%1 printed no address").arg(program);
            return;
        }
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    if (!line.startsWith(prefix)) {
        m_error = QStringLiteral("%1 printed: %2").arg(program, line);
        return;
    }
    m_host = line.mid(prefix.size());
}

// terminate asks the service to exit; if it is still running after 5 s, it is killed.
MarketProcess::~MarketProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QStringList stockCodes(const QString &stockListPath, int count, QString *error)
{
    QFile file(stockListPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(stockListPath, file.errorString());
        return {};
    }
    // ts_code,symbol,name,...: 000001.SZ,000001,平安银行,...
    QStringList all;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Starts at 1 to skip the header. Rows with fewer than two fields, such as the empty one after
    // a final newline, are skipped, and so are codes ending in neither .SZ nor .SH.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).trimmed().split(',');
        if (fields.size() < 2)
            continue;
        const QByteArray tsCode = fields.at(0);
        const QString symbol = QString::fromLatin1(fields.at(1));
        if (tsCode.endsWith(".SZ"))
            all << QStringLiteral("sz") + symbol;
        else if (tsCode.endsWith(".SH"))
            all << QStringLiteral("sh") + symbol;
    }
    // A short list still returns what it found, with error set, so callers must compare the size
    // against count.
    if (all.size() < count) {
        *error = QStringLiteral("%1 lists only %2 Shanghai and Shenzhen stocks")
                     .arg(stockListPath)
                     .arg(all.size());
        return all;
    }
    QStringList picked;
    // Index k*size/count spreads the picks evenly: with 5000 codes and count 500, k=1 gives index
    // 10 and k=499 gives 4990. The product is formed in qsizetype.
    for (int k = 0; k < count; ++k)
        picked << all.at(static_cast<qsizetype>(k) * all.size() / count);
    return picked;
}

void ConsolePrompter::inform(const QString &text)
{
    // Every message is counted, so a benchmark can reject a run that raised one.
    ++messages;
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
}

bool ConsolePrompter::confirm(const QString &text)
{
    ++messages;
    std::fprintf(stderr, "question: %s\n", qPrintable(text));
    // Always declines, so no question ever waits on input.
    return false;
}

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak so far, not the current size.
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB on Linux
}

double elapsedMs(const QElapsedTimer &timer)
{
    // Nanoseconds to fractional milliseconds: 1,500,000 ns gives 1.5.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void printFigure(const QByteArray &name, double value)
{
    std::printf("%s: %.2f\n", name.constData(), value);
    // Flushed so each figure reaches a pipe at once.
    std::fflush(stdout);
}

bool BenchWorld::prepare(const BenchOptions &options, int stockCount, int latencyMs,
                         const Fill &fill)
{
    QString error;
    codes = stockCodes(options.stockListPath, stockCount, &error);
    // A short list leaves error set by stockCodes.
    if (codes.size() < stockCount) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // Held in market so the service lives as long as this world.
    market = std::make_unique<MarketProcess>(options.marketPath, latencyMs);
    if (market->host().isEmpty()) {
        std::fprintf(stderr, "cannot start the quote service: %s\n", qPrintable(market->error()));
        return false;
    }
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("Sys.dat"));
    // Short-circuit order: the file is created first, opened only if that worked, and filled only
    // after it opens. Both error and openError are printed because either step may hold the cause.
    if (!createLedgerFile(path, &error) || !ledger.open(path) || !fill(ledger, codes, &error)) {
        std::fprintf(stderr, "cannot make the ledger: %s %s\n", qPrintable(error),
                     qPrintable(ledger.openError()));
        return false;
    }
    return true;
}

} // namespace yanlan::bench
