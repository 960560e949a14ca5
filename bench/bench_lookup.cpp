// The lookup of the code fields: what one keystroke costs over the whole shipped list, typing
// codes, names and pinyin initials character by character; against the plainest search there
// is, one substring test of every name.
#include "BenchSupport.h"

#include "market/StockDirectory.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace yanlan;
using namespace yanlan::bench;

namespace {

constexpr int Rounds = 21;

// every prefix of each word is one keystroke
QStringList keystrokes()
{
    const QStringList words{
        QStringLiteral("PFYH"),     QStringLiteral("payx"),     QStringLiteral("600000"),
        QStringLiteral("sh600000"), QStringLiteral("浦发银行"), QStringLiteral("000001"),
        QStringLiteral("HS300ETF"), QStringLiteral("STGH"),     QStringLiteral("NDSD"),
        QStringLiteral("宁德时代"), QStringLiteral("300750"),   QStringLiteral("YH"),
        QStringLiteral("5GETF"),    QStringLiteral("ZGPA"),     QStringLiteral("QQQQ")};
    QStringList typed;
    for (const QString &word : words) {
        for (qsizetype n = 1; n <= word.size(); ++n)
            typed << word.left(n);
    }
    return typed;
}

// CPU time of this thread: the machine's other work does not count
double cpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const StockDirectory &directory = StockDirectory::bundled(); // built once, at start
    const QStringList typed = keystrokes();

    qsizetype found = 0;
    QVector<double> perKeystroke, slowest, scanPerKeystroke;
    for (int round = 0; round < Rounds; ++round) {
        double worst = 0;
        QString worstText;
        const double roundStart = cpuMicroseconds();
        for (const QString &text : typed) {
            const double start = cpuMicroseconds();
            found += directory.lookup(text).size();
            const double us = cpuMicroseconds() - start;
            if (us > worst) {
                worst = us;
                worstText = text;
            }
        }
        perKeystroke << (cpuMicroseconds() - roundStart) / typed.size();
        slowest << worst;
        std::fprintf(stderr, "round %d: slowest keystroke \"%s\", %.0f us\n", round,
                     qPrintable(worstText), worst);

        const double scanStart = cpuMicroseconds();
        for (const QString &text : typed) {
            for (int i = 0; i < directory.size(); ++i)
                found += directory.at(i).name.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        }
        scanPerKeystroke << (cpuMicroseconds() - scanStart) / typed.size();
    }
    if (found == 0) {
        std::fprintf(stderr, "the lookup found nothing\n");
        return 1;
    }
    const double keystroke = median(perKeystroke);
    const double scan = median(scanPerKeystroke);
    printFigure("lookup_keystroke_us", keystroke);
    printFigure("lookup_keystroke_max_us", median(slowest));
    printFigure("lookup_scan_us", scan);
    printFigure("lookup_vs_scan", keystroke / scan);
    return 0;
}
