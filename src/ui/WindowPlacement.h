#pragma once

#include <QRect>
#include <QString>

#include <optional>

namespace yanlan {

// Where the main window was when it last closed, as Config.ini keeps it in [Window].
struct WindowPlacement
{
    QRect geometry; // the window's area without its frame, in its normal (not maximised) state
    bool maximized = false;
};

// The remembered placement; none when Config.ini has no whole one.
std::optional<WindowPlacement> loadWindowPlacement(const QString &configPath);
// False when Config.ini cannot be written.
bool storeWindowPlacement(const QString &configPath, const WindowPlacement &placement);

// Where the window opens: the remembered geometry, grown to the minimum and moved onto the
// screen's available area when less than 100 × 50 of it lies there (a screen that went
// away); without one, the minimum size centred.
QRect openingGeometry(const std::optional<WindowPlacement> &remembered, const QSize &minimum,
                      const QRect &available);

} // namespace yanlan
