#include "RefreshSetting.h"

#include <QSettings>

namespace yanlan {

namespace {
const QString IntervalKey = QStringLiteral("SysSet/RefreshInterval");
} // namespace

bool readRefreshInterval(const QString &text, int *seconds)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < 0 || number > MaximumRefreshInterval)
        return false;
    *seconds = number;
    return true;
}

int loadRefreshInterval(const QString &configPath)
{
    const QSettings ini(configPath, QSettings::IniFormat);
    int seconds = DefaultRefreshInterval;
    if (!readRefreshInterval(ini.value(IntervalKey).toString(), &seconds))
        return DefaultRefreshInterval;
    return seconds;
}

bool storeRefreshInterval(const QString &configPath, int seconds, QString *error)
{
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setValue(IntervalKey, QString::number(seconds));
    ini.sync();
    if (ini.status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("%1 cannot be written").arg(configPath);
        return false;
    }
    return true;
}

} // namespace yanlan
