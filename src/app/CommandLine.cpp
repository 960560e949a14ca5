#include "CommandLine.h"

#include "common/Version.h"
#include "storage/RefreshSetting.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QUrl>

namespace yanlan {

namespace {

const QString HelpText = QStringLiteral(
    "Usage: yanlan [OPTION]...\n"
    "砚澜模拟炒股软件: paper trading of Shanghai and Shenzhen A-shares.\n"
    "\n"
    "Options:\n"
    "  --ledger PATH              the ledger file to open (default: Sys.dat beside the\n"
    "                             program, else $XDG_DATA_HOME/yanlan/Sys.dat)\n"
    "  --quote-host HOST[:PORT]   the quote service (YANLAN_QUOTE_HOST; default: the\n"
    "                             bundled simulated service)\n"
    "  --quote-timeout N          seconds to wait for a quote (YANLAN_QUOTE_TIMEOUT; 5)\n"
    "  --quote-concurrency N      quotes fetched at once (YANLAN_QUOTE_CONCURRENCY; 32)\n"
    "  --stock-list-url URL       the page behind 【所有股票】 (YANLAN_STOCK_LIST_URL)\n"
    "  --refresh-interval N       seconds between quote refreshes, 0 for only on\n"
    "                             request (YANLAN_REFRESH_INTERVAL; default: the\n"
    "                             setting on 系统设置, at first 3)\n"
    "  -h, --help                 show this help and exit\n"
    "  -v, --version              show the version and exit\n"
    "\n"
    "The command line wins over the environment. YANLAN_SQL_TRACE=FILE appends every\n"
    "SQL statement to FILE. Qt's own options (-platform, -display, -style, ...) are\n"
    "passed on to Qt.\n");

const QString SeeHelp = QStringLiteral("yanlan --help 列出全部选项。");

// Options Qt's application object takes for itself; they are let through to it.
const char *const QtValueOptions[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",
    "display",      "geometry",           "name",          "title",
    "style",        "stylesheet",         "session",       "qwindowgeometry",
    "qwindowtitle", "qwindowicon"};
const char *const QtFlagOptions[] = {"reverse", "widgetcount", "sync", "nograb", "dograb"};

QString optionName(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

bool readPositive(const QString &text, int *value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number <= 0)
        return false;
    *value = number;
    return true;
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

CommandLine refuse(const QString &line)
{
    CommandLine result;
    result.action = CommandLine::Action::Refuse;
    result.output = line + QLatin1Char('\n');
    return result;
}

} // namespace

QString missingDisplayMessage(const QStringList &arguments, const QProcessEnvironment &env)
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!env.value(QString::fromLatin1(variable)).isEmpty())
            return {};
    }
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform") ||
            argument.startsWith(QLatin1String("-platform=")) ||
            argument.startsWith(QLatin1String("--platform=")))
            return {};
    }
    return QStringLiteral("对不起,没有图形显示(DISPLAY 未设置)。请在桌面中启动 yanlan,"
                          "或者用 ssh -X 登录,或者 xvfb-run -a yanlan。\n");
}

bool isQuoteHost(const QString &text)
{
    // a name or IPv4 address, or an IPv6 address in brackets, and an optional port
    static const QRegularExpression form(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9._-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])(?::([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    if (match.hasCaptured(1)) {
        const int port = match.captured(1).toInt();
        return port >= 1 && port <= 65535;
    }
    return true;
}

namespace {

// The program's own options, and Qt's, which are let through to it.
struct Options
{
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")}};
    QCommandLineOption ledger{QStringLiteral("ledger"), QString(), QStringLiteral("PATH")};
    QCommandLineOption host{QStringLiteral("quote-host"), QString(), QStringLiteral("HOST")};
    QCommandLineOption timeout{QStringLiteral("quote-timeout"), QString(), QStringLiteral("N")};
    QCommandLineOption concurrency{QStringLiteral("quote-concurrency"), QString(),
                                   QStringLiteral("N")};
    QCommandLineOption stockList{QStringLiteral("stock-list-url"), QString(),
                                 QStringLiteral("URL")};
    QCommandLineOption refresh{QStringLiteral("refresh-interval"), QString(), QStringLiteral("N")};

    void addTo(QCommandLineParser &parser) const
    {
        parser.addOptions({help, version, ledger, host, timeout, concurrency, stockList, refresh});
        for (const char *name : QtValueOptions)
            parser.addOption(
                QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("V")));
        for (const char *name : QtFlagOptions)
            parser.addOption(QCommandLineOption(QString::fromLatin1(name)));
    }
};

// The refusal of a command line the parser could not read.
CommandLine refuseUnreadable(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty())
        return refuse(QStringLiteral("对不起,没有选项 %1。%2")
                          .arg(optionName(parser.unknownOptionNames().constFirst()), SeeHelp));
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.+)'"));
    const QRegularExpressionMatch match = missing.match(parser.errorText());
    if (match.hasMatch())
        return refuse(QStringLiteral("对不起,%1 后面缺少值。%2").arg(match.captured(1), SeeHelp));
    return refuse(QStringLiteral("对不起,%1 %2").arg(parser.errorText(), SeeHelp));
}

// The settings as the environment gives them: an unusable value there is passed over, as it
// always was.
CommandLine fromEnvironment(const QProcessEnvironment &env)
{
    CommandLine result;
    result.quoteSettings = QuoteSettings::resolve({}, env);
    const QuoteSettings defaults;
    result.quoteHostChosen = result.quoteSettings.host != defaults.host;
    // the stock list follows the quote host unless it is given itself
    result.stockListUrlChosen = result.quoteSettings.stockListUrl !=
                                QuoteSettings::stockListUrlAt(result.quoteSettings.host);
    int interval = 0;
    if (readRefreshInterval(env.value(QStringLiteral("YANLAN_REFRESH_INTERVAL")), &interval))
        result.refreshInterval = interval;
    return result;
}

// Lays the command line's values over `result`; they must be right, or nothing starts. Returns
// the refusal of the first that is not, or an empty text.
QString applyValues(const QCommandLineParser &parser, const Options &options, CommandLine &result)
{
    if (parser.isSet(options.ledger)) {
        result.ledgerPath = parser.value(options.ledger);
        if (result.ledgerPath.trimmed().isEmpty())
            return QStringLiteral("对不起,--ledger 要一个文件路径。");
    }
    if (parser.isSet(options.host)) {
        const QString value = parser.value(options.host).trimmed();
        if (!isQuoteHost(value))
            return QStringLiteral("对不起,--quote-host 要 HOST 或 HOST:PORT(端口 1 到 65535),"
                                  "不是 \"%1\"。")
                .arg(parser.value(options.host));
        result.quoteSettings.host = value;
        result.quoteHostChosen = true;
        if (!result.stockListUrlChosen)
            result.quoteSettings.stockListUrl = QuoteSettings::stockListUrlAt(value);
    }
    if (parser.isSet(options.timeout) &&
        !readPositive(parser.value(options.timeout), &result.quoteSettings.timeoutSeconds))
        return QStringLiteral("对不起,--quote-timeout 要一个正整数(秒),不是 \"%1\"。")
            .arg(parser.value(options.timeout));
    if (parser.isSet(options.concurrency) &&
        !readPositive(parser.value(options.concurrency), &result.quoteSettings.maxConcurrent))
        return QStringLiteral("对不起,--quote-concurrency 要一个正整数,不是 \"%1\"。")
            .arg(parser.value(options.concurrency));
    if (parser.isSet(options.stockList)) {
        if (!isWebAddress(parser.value(options.stockList)))
            return QStringLiteral("对不起,--stock-list-url 要一个 http:// 或 https:// 地址,"
                                  "不是 \"%1\"。")
                .arg(parser.value(options.stockList));
        result.quoteSettings.stockListUrl = parser.value(options.stockList).trimmed();
        result.stockListUrlChosen = true;
    }
    if (parser.isSet(options.refresh)) {
        int interval = 0;
        if (!readRefreshInterval(parser.value(options.refresh), &interval))
            return QStringLiteral("对不起,--refresh-interval 要 0 到 %1 的整数(秒),不是 \"%2\"。")
                .arg(MaximumRefreshInterval)
                .arg(parser.value(options.refresh));
        result.refreshInterval = interval;
    }
    return {};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments, const QProcessEnvironment &env)
{
    QCommandLineParser parser;
    // "-platform xcb" as Qt spells its own options; "-h" and "-v" stay what they are
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const Options options;
    options.addTo(parser);

    if (!parser.parse(arguments))
        return refuseUnreadable(parser);
    if (parser.isSet(options.help)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowHelp;
        result.output = HelpText;
        return result;
    }
    if (parser.isSet(options.version)) {
        CommandLine result;
        result.action = CommandLine::Action::ShowVersion;
        result.output = QStringLiteral("yanlan %1\n").arg(QLatin1String(Version));
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("对不起,yanlan 不接受参数 \"%1\"。%2")
                          .arg(parser.positionalArguments().constFirst(), SeeHelp));

    CommandLine result = fromEnvironment(env);
    const QString refusal = applyValues(parser, options, result);
    return refusal.isEmpty() ? result : refuse(refusal);
}

} // namespace yanlan
