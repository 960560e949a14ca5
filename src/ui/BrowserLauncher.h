#pragma once

#include <QString>

#include <functional>

namespace yanlan {

// Opens a web address in the desktop's browser through xdg-open. `failed` is called (on
// the UI thread, perhaps a moment later) when no browser takes it: xdg-open is missing,
// cannot start, or ends with an error because no browser is set up. Returns at once.
void openInBrowser(const QString &url, const std::function<void()> &failed);

} // namespace yanlan
