#include "shell/dispatch_lock.h"

namespace {

int g_dispatchLock = 0;  // how many times raised and not yet lowered

}  // namespace

void RaiseDispatchLock() { ++g_dispatchLock; }
void LowerDispatchLock() {
    if (g_dispatchLock > 0) --g_dispatchLock;
}
bool DispatchLocked() { return g_dispatchLock > 0; }
void ResetDispatchLock() { g_dispatchLock = 0; }
