#include "WindowPlacement.h"

#include <QSettings>

#include <algorithm>

namespace yanlan {

namespace {
const QString Left = QStringLiteral("Window/Left");
const QString Top = QStringLiteral("Window/Top");
const QString Width = QStringLiteral("Window/Width");
const QString Height = QStringLiteral("Window/Height");
const QString Maximized = QStringLiteral("Window/Maximized");

bool readInt(const QSettings &ini, const QString &key, int &value)
{
    bool ok = false;
    value = ini.value(key).toString().trimmed().toInt(&ok);
    return ok;
}
} // namespace

std::optional<WindowPlacement> loadWindowPlacement(const QString &configPath)
{
    if (configPath.isEmpty())
        return std::nullopt;
    QSettings ini(configPath, QSettings::IniFormat);
    int left = 0, top = 0, width = 0, height = 0, maximized = 0;
    if (!readInt(ini, Left, left) || !readInt(ini, Top, top) || !readInt(ini, Width, width) ||
        !readInt(ini, Height, height) || width <= 0 || height <= 0)
        return std::nullopt;
    WindowPlacement placement;
    placement.geometry = QRect(left, top, width, height);
    placement.maximized = readInt(ini, Maximized, maximized) && maximized != 0;
    return placement;
}

bool storeWindowPlacement(const QString &configPath, const WindowPlacement &placement)
{
    if (configPath.isEmpty())
        return false;
    QSettings ini(configPath, QSettings::IniFormat);
    ini.setValue(Left, QString::number(placement.geometry.left()));
    ini.setValue(Top, QString::number(placement.geometry.top()));
    ini.setValue(Width, QString::number(placement.geometry.width()));
    ini.setValue(Height, QString::number(placement.geometry.height()));
    ini.setValue(Maximized, placement.maximized ? QStringLiteral("1") : QStringLiteral("0"));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QRect openingGeometry(const std::optional<WindowPlacement> &remembered, const QSize &minimum,
                      const QRect &available)
{
    if (!remembered) {
        QRect centred(QPoint(0, 0), minimum);
        centred.moveCenter(available.center());
        return centred;
    }
    QRect geometry = remembered->geometry;
    geometry.setSize(geometry.size().expandedTo(minimum));
    const QRect shown = available.intersected(geometry);
    if (available.isValid() && (shown.width() < 100 || shown.height() < 50)) {
        // (nearly) off the screen, which may have gone away: back into view at its size
        geometry.moveTopLeft(available.topLeft());
    }
    return geometry;
}

} // namespace yanlan
