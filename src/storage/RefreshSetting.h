#pragma once

#include <QString>

namespace yanlan {

// How often quotes refresh by themselves, in whole seconds; 0 refreshes only on request.
inline constexpr int DefaultRefreshInterval = 3;
inline constexpr int MaximumRefreshInterval = 3600;

// The interval kept in Config.ini (section SysSet); the default when it is missing or
// unusable.
int loadRefreshInterval(const QString &configPath);
// False, with the reason in *error, when the file cannot be written.
bool storeRefreshInterval(const QString &configPath, int seconds, QString *error);

// The interval a person typed; false when it is no whole number from 0 to the maximum.
bool readRefreshInterval(const QString &text, int *seconds);

} // namespace yanlan
