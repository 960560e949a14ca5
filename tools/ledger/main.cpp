// yanlan-ledger create [--rules] PATH: makes a fresh ledger file for the program; with
// --rules all three accounts trade by the A-share rules.
#include "storage/LedgerSchema.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    const bool rules = args.size() == 4 && args.at(2) == QLatin1String("--rules");
    if (rules)
        args.removeAt(2);
    // an option where the path belongs is a mistake, not a file to make
    if (args.size() != 3 || args.at(1) != QLatin1String("create") ||
        args.at(2).startsWith(QLatin1String("--"))) {
        err << "usage: yanlan-ledger create [--rules] PATH\n";
        return 2;
    }
    QString error;
    if (!yanlan::createLedgerFile(args.at(2), &error, rules)) {
        err << "yanlan-ledger: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "created " << args.at(2) << "\n";
    return 0;
}
