#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace yanlan {

// Where the ledger and Config.ini of a run are.
struct FileLocations
{
    QString ledgerPath;
    QString configPath;
    // Today's layout: Sys.dat and Config.ini beside the program. Otherwise the user's own
    // folders, $XDG_DATA_HOME/yanlan and $XDG_CONFIG_HOME/yanlan.
    bool besideProgram = false;
    // The ledger is where the user's ledger belongs by default (not given by --ledger), so a
    // missing one may be created there.
    bool defaultUserLedger = false;
};

// A Sys.dat beside the program keeps both files there; an installed program, which cannot
// write beside itself, keeps them in the XDG folders under homeDir. ledgerOption (--ledger)
// names the ledger in either layout.
FileLocations locateFiles(const QString &programDir, const QString &ledgerOption,
                          const QProcessEnvironment &env, const QString &homeDir);

} // namespace yanlan
