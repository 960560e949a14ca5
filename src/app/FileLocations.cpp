#include "FileLocations.h"

#include <QDir>
#include <QFileInfo>

namespace yanlan {

namespace {

const QString LedgerName = QStringLiteral("Sys.dat");
const QString ConfigName = QStringLiteral("Config.ini");

// $VARIABLE when it holds an absolute path; relative ones are ignored as XDG asks.
QString xdgFolder(const QProcessEnvironment &env, const QString &variable, const QString &homeDir,
                  const QString &fallback)
{
    QString value = env.value(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir(homeDir).filePath(fallback);
}

} // namespace

FileLocations locateFiles(const QString &programDir, const QString &ledgerOption,
                          const QProcessEnvironment &env, const QString &homeDir)
{
    FileLocations files;
    const QString beside = QDir(programDir).filePath(LedgerName);
    if (QFileInfo(beside).isFile()) {
        files.besideProgram = true;
        files.ledgerPath = beside;
        files.configPath = QDir(programDir).filePath(ConfigName);
    } else {
        const QDir data(xdgFolder(env, QStringLiteral("XDG_DATA_HOME"), homeDir,
                                  QStringLiteral(".local/share")));
        const QDir config(
            xdgFolder(env, QStringLiteral("XDG_CONFIG_HOME"), homeDir, QStringLiteral(".config")));
        files.ledgerPath = data.filePath(QStringLiteral("yanlan/") + LedgerName);
        files.configPath = config.filePath(QStringLiteral("yanlan/") + ConfigName);
        files.defaultUserLedger = true;
    }
    if (!ledgerOption.isEmpty()) {
        files.ledgerPath = QFileInfo(ledgerOption).absoluteFilePath();
        files.defaultUserLedger = false;
    }
    return files;
}

} // namespace yanlan
