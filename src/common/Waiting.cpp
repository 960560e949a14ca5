#include "Waiting.h"

#include <QElapsedTimer>

namespace yanlan {

namespace {
constexpr qint64 HookIntervalMs = 20;

WaitHook g_hook;
bool g_inHook = false;

QElapsedTimer &sinceHook()
{
    static QElapsedTimer timer;
    return timer;
}
} // namespace

void setWaitHook(WaitHook hook)
{
    g_hook = std::move(hook);
    sinceHook().invalidate();
}

void whileWaiting()
{
    if (!g_hook || g_inHook)
        return;
    QElapsedTimer &timer = sinceHook();
    if (timer.isValid() && timer.elapsed() < HookIntervalMs)
        return;
    g_inHook = true;
    g_hook();
    g_inHook = false;
    timer.start();
}

} // namespace yanlan
