// yanlan-ledger: the user's tool for the ledger file Sys.dat: create, check, backup.
#include "common/Version.h"
#include "storage/LedgerBackup.h"
#include "storage/LedgerCheck.h"
#include "storage/LedgerSchema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <functional>

namespace {

enum Exit { Success = 0, ProblemFound = 1, Misuse = 2 };

const QString Overview = QStringLiteral(
    "Usage: yanlan-ledger COMMAND [OPTION]... ARGUMENT...\n"
    "The ledger file (Sys.dat) of 砚澜模拟炒股软件.\n"
    "\n"
    "Commands:\n"
    "  create [--rules] PATH\n"
    "                      make a fresh ledger at PATH (never overwrites); with --rules\n"
    "                      all three accounts trade by the A-share rules\n"
    "  check PATH          check the file and its bookkeeping; list every problem\n"
    "  backup PATH DEST    copy the ledger to DEST, also while the program runs\n"
    "\n"
    "Options:\n"
    "  -h, --help          show this help (COMMAND --help: the command's own)\n"
    "  -v, --version       show the version\n"
    "\n"
    "Exit status: 0 done, 1 a problem was found, 2 the command line was wrong.\n");

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// A message on one line: the ledger's failure texts put a line break between the cause and the
// engine's own words, which a terminal would show as the second overwriting the first.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(": "));
    text.replace(QLatin1Char('\r'), QLatin1String(": "));
    text.replace(QLatin1Char('\n'), QLatin1String(": "));
    return text;
}

int misuse(const QString &text, const QString &helpHint)
{
    err() << "对不起," << text << " " << helpHint << "\n";
    return Misuse;
}

// One subcommand: its arguments, its own options and what it does with them.
struct Command
{
    QString name;
    QStringList arguments; // the names of the positional arguments, in order
    QString description;
    std::function<void(QCommandLineParser &)> addOptions;
    std::function<int(const QCommandLineParser &, const QStringList &)> run;
};

int create(const QCommandLineParser &parser, const QStringList &args)
{
    QString error;
    const bool rules = parser.isSet(QStringLiteral("rules"));
    if (!yanlan::createLedgerFile(args.at(0), &error, rules)) {
        err() << "对不起,不能新建账本:" << oneLine(error) << "\n";
        return ProblemFound;
    }
    out() << "已新建账本 " << args.at(0) << "\n"
          << "密码:" << yanlan::InitialPassword << "\n"
          << "三个账户的初始资金各为 " << yanlan::InitialCapital << "\n";
    if (rules)
        out() << "三个账户都按A股规则交易\n";
    return Success;
}

int check(const QCommandLineParser &, const QStringList &args)
{
    const QVector<yanlan::LedgerProblem> problems = yanlan::checkLedgerFile(args.at(0));
    for (const yanlan::LedgerProblem &problem : problems)
        out() << oneLine(problem.describe()) << "\n";
    if (!problems.isEmpty()) {
        out() << args.at(0) << " 中发现 " << problems.size() << " 个问题\n";
        return ProblemFound;
    }
    out() << args.at(0) << ": 没有发现问题\n";
    return Success;
}

int backup(const QCommandLineParser &, const QStringList &args)
{
    QString error;
    if (!yanlan::backupLedgerFile(args.at(0), args.at(1), &error)) {
        err() << "对不起,备份失败:" << oneLine(error) << "\n";
        return ProblemFound;
    }
    out() << "已把 " << args.at(0) << " 备份到 " << args.at(1) << "\n";
    return Success;
}

const QList<Command> &commands()
{
    static const QList<Command> list{
        {QStringLiteral("create"),
         {QStringLiteral("PATH")},
         QStringLiteral("Makes a fresh ledger at PATH: the user Admin with the password %1\n"
                        "and three accounts of %2 each. An existing file is never overwritten.")
             .arg(yanlan::InitialPassword)
             .arg(yanlan::InitialCapital),
         [](QCommandLineParser &parser) {
             parser.addOption(QCommandLineOption(
                 QStringLiteral("rules"),
                 QStringLiteral("All three accounts trade by the A-share rules: costs, lots,\n"
                                "price limits (default rates %1 %, at least %2 yuan).")
                     .arg(yanlan::DefaultCommissionRate)
                     .arg(yanlan::DefaultMinCommission)));
         },
         create},
        {QStringLiteral("check"),
         {QStringLiteral("PATH")},
         QStringLiteral(
             "Runs SQLite's integrity check on PATH, then checks the bookkeeping:\n"
             "per account and code the position equals bought - sold in the journal,\n"
             "is not negative and has one row; per account the cash equals the\n"
             "capital - purchases + sales (less their costs), to the cent; waiting\n"
             "orders against the cash and shares, filled orders against their journal\n"
             "rows. Lists every order the program cannot place (account, side, state,\n"
             "quantity, frozen amount, price, day or code out of bounds), bad watchlist\n"
             "codes, tables without their key and daily records that are not finite.\n"
             "Prints each problem with its account and code or the row's id; exits 1\n"
             "when there is one. Changes nothing."),
         [](QCommandLineParser &) {},
         check},
        {QStringLiteral("backup"),
         {QStringLiteral("PATH"), QStringLiteral("DEST")},
         QStringLiteral("Copies the ledger PATH to DEST with SQLite's online backup, so the\n"
                        "copy is consistent even while 砚澜 is writing to the ledger.\n"
                        "Refuses when DEST exists."),
         [](QCommandLineParser &) {},
         backup},
    };
    return list;
}

int runCommand(const Command &command, const QStringList &arguments)
{
    const QString hint = QStringLiteral("yanlan-ledger %1 --help 说明用法。").arg(command.name);
    QCommandLineParser parser;
    parser.setApplicationDescription(command.description);
    parser.addHelpOption();
    for (const QString &name : command.arguments)
        parser.addPositionalArgument(name, name == QLatin1String("DEST")
                                               ? QStringLiteral("the copy to make; must not exist")
                                               : QStringLiteral("the ledger file (Sys.dat)"));
    command.addOptions(parser);
    if (!parser.parse(arguments))
        return misuse(parser.errorText(), hint);
    if (parser.isSet(QStringLiteral("help"))) {
        // the usage line names the command, not the path the tool was started by
        QString text = parser.helpText();
        text.replace(QStringLiteral("Usage: ") + QCoreApplication::arguments().constFirst(),
                     QStringLiteral("Usage: yanlan-ledger ") + command.name);
        out() << text;
        return Success;
    }
    const QStringList args = parser.positionalArguments();
    if (args.size() != command.arguments.size())
        return misuse(QStringLiteral("%1 要 %2 个参数(%3),给了 %4 个。")
                          .arg(command.name)
                          .arg(command.arguments.size())
                          .arg(command.arguments.join(QLatin1Char(' ')))
                          .arg(args.size()),
                      hint);
    return command.run(parser, args);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString hint = QStringLiteral("yanlan-ledger --help 说明用法。");
    if (args.size() < 2)
        return misuse(QStringLiteral("缺少命令(create、check 或 backup)。"), hint);
    const QString &first = args.at(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        out() << Overview;
        return Success;
    }
    if (first == QLatin1String("--version") || first == QLatin1String("-v")) {
        out() << "yanlan-ledger " << yanlan::Version << "\n";
        return Success;
    }
    for (const Command &command : commands()) {
        if (command.name == first)
            return runCommand(command, QStringList{args.at(0)} + args.mid(2));
    }
    return misuse(QStringLiteral("没有命令 %1。").arg(first), hint);
}
