// The clean-up held on Windows: a critical section that the console handler
// (signal_cleanup_win.cpp) enters too before it removes anything.

#include <windows.h>

#include "export/cleanup_held.h"

namespace {

CRITICAL_SECTION g_held;
INIT_ONCE g_heldReady = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK MakeHeld(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&g_held);
    return TRUE;
}

CRITICAL_SECTION& Held() {
    InitOnceExecuteOnce(&g_heldReady, &MakeHeld, nullptr, nullptr);
    return g_held;
}

}  // namespace

CleanUpHeld::CleanUpHeld() { EnterCriticalSection(&Held()); }

CleanUpHeld::~CleanUpHeld() { LeaveCriticalSection(&Held()); }

void RemoveFileInHandler(const char* path) {
    // No allocation: the handler may run with the heap exhausted or locked.
    wchar_t wide[32768];
    const int length = MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 32768);
    if (length > 0) DeleteFileW(wide);
}
