#include "Waiting.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace yanlan {

namespace {
constexpr qint64 HookIntervalMs = 20;

WaitHook g_hook;
// The hook paints the window: it runs only on the thread that installed it, never on a
// worker that happens to wait for quotes.
std::atomic<QThread *> g_hookThread = nullptr;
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
    g_hookThread = g_hook ? QThread::currentThread() : nullptr;
    sinceHook().invalidate();
}

void whileWaiting()
{
    if (g_hookThread.load() != QThread::currentThread())
        return;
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

bool isInsideWait()
{
    return g_hookThread.load() == QThread::currentThread() && g_inHook;
}

} // namespace yanlan
