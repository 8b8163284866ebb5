#include "shell/pump.h"

#include <QCoreApplication>

#include <cstdint>

#include "shell/coarse_clock.h"
#include "shell/dispatch.h"
#include "shell/event_loop.h"

namespace {

// At least this long between two looks at the window system. The coarse
// clock that measures it steps every few milliseconds (shell/coarse_clock.h),
// so in practice the pump looks once a step: the interval only keeps two
// looks within one step apart should the clock ever be finer. Input reaches
// a running handler within one of its steps.
constexpr std::int64_t kLookIntervalNs = 200'000;
std::int64_t g_nextLook = 0;

}  // namespace

void PumpEvents() {
    if (QuitRequested()) return;
    // Posted events (repaints, queued calls, the window's own requests) are
    // cheap to look at: do it on every call.
    QCoreApplication::sendPostedEvents();
    if (QuitRequested()) return;
    const std::int64_t now = CoarseNanoseconds();
    if (now < g_nextLook) return;
    // The window system's queue and the timers cost a system call to look
    // at; a step of the coarse clock later is soon enough for a user.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    g_nextLook = CoarseNanoseconds() + kLookIntervalNs;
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
