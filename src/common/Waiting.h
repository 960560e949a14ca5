#pragma once

#include <functional>

namespace yanlan {

// Everything runs on the one thread, so a quote transfer or a long statement keeps the
// window from painting. Such waits call whileWaiting() now and then; the user interface
// installs a hook that repaints (without taking user input) and shows that it is busy.
// Without a hook, as in the tools and tests, waiting costs nothing.
using WaitHook = std::function<void()>;
void setWaitHook(WaitHook hook);

// Runs the hook when about 20 ms have passed since it last ran; never inside itself.
void whileWaiting();

// Whether the hook is running on this thread: the window is being kept painted in the middle
// of other work (a quote wait, a statement stepping on the ledger). Work that arrives by
// itself waits until that work is over.
bool isInsideWait();

} // namespace yanlan
