#pragma once

#include "market/QuoteSettings.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace yanlan {

// What the command line of yanlan asks for, read before any window exists.
struct CommandLine
{
    enum class Action { Run, ShowHelp, ShowVersion, Refuse };

    Action action = Action::Run;
    // The help or version text for stdout, or the one line for stderr when refused.
    QString output;
    // --ledger PATH as given; empty for the usual place.
    QString ledgerPath;
    // The command line over the environment over the defaults.
    QuoteSettings quoteSettings;
    // Whether the quote service or the stock-list address was chosen by the user (command
    // line or environment); when not, the bundled simulated service may be started.
    bool quoteHostChosen = false;
    bool stockListUrlChosen = false;
    // Seconds between quote refreshes (0: only on request) from --refresh-interval or
    // YANLAN_REFRESH_INTERVAL; none when neither gives one (the saved setting applies).
    std::optional<int> refreshInterval;

    int exitCode() const { return action == Action::Refuse ? 2 : 0; }
};

// arguments as main() received them, the program name first.
CommandLine parseCommandLine(const QStringList &arguments, const QProcessEnvironment &env);

// The one line to tell when there is no window system to show the program on (no X11 or
// Wayland display, no Qt platform chosen); empty when there is one.
QString missingDisplayMessage(const QStringList &arguments, const QProcessEnvironment &env);

// "HOST" or "HOST:PORT" with a port of 1 to 65535.
bool isQuoteHost(const QString &text);

} // namespace yanlan
