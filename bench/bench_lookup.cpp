// The lookup of the code fields: what one keystroke costs over the whole shipped list, typing
// codes, names and pinyin initials character by character; against the plainest search there
// is, one substring test of every name.
#include "BenchSupport.h"

#include "market/StockDirectory.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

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
        QElapsedTimer all;
        all.start();
        for (const QString &text : typed) {
            QElapsedTimer one;
            one.start();
            found += directory.lookup(text).size();
            worst = std::max(worst, one.nsecsElapsed() / 1000.0);
        }
        perKeystroke << all.nsecsElapsed() / 1000.0 / typed.size();
        slowest << worst;

        all.restart();
        for (const QString &text : typed) {
            for (int i = 0; i < directory.size(); ++i)
                found += directory.at(i).name.contains(text, Qt::CaseInsensitive) ? 1 : 0;
        }
        scanPerKeystroke << all.nsecsElapsed() / 1000.0 / typed.size();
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
