#include "shell/pump.h"

#include <time.h>
#include <QCoreApplication>

#include <cstdint>

#include "shell/app.h"

namespace {

// At least this long between two looks at the window system. The coarse
// clock that measures it steps every few milliseconds (4 ms here), so in
// practice the pump looks once a step: the interval only keeps two looks
// within one step apart should the clock ever be finer.
constexpr std::int64_t kLookIntervalNs = 200'000;
std::int64_t g_nextLook = 0;

// The coarse clock costs a few nanoseconds where the fine one costs tens:
// input reaches a running handler within one of its steps.
std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

void PumpEvents() {
    if (QuitRequested()) return;
    // Posted events (repaints, queued calls, the window's own requests) are
    // cheap to look at: do it on every call.
    QCoreApplication::sendPostedEvents();
    if (QuitRequested()) return;
    const std::int64_t now = NowNs();
    if (now < g_nextLook) return;
    // The window system's queue and the timers cost a system call to look
    // at; a step of the coarse clock later is soon enough for a user.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_nextLook = NowNs() + kLookIntervalNs;
}

bool PumpEventsForWork() {
    PumpEvents();
    return !QuitRequested();
}

bool PumpEventsWhileWaiting() {
    RaiseDispatchLock();
    PumpEvents();
    LowerDispatchLock();
    return !QuitRequested();
}
