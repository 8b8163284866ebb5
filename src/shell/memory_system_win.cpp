// What running out of memory asks of Windows (shell/memory_system.h).
//
// The C library's allocation functions are the system's (msvcrt.dll), which
// a program cannot stand in for: a failed malloc in the toolkit is not
// recorded, so a crash after one is a crash. Failures of the program's own
// allocations and of new are, as on Linux.

#include "shell/memory_system.h"

#include <windows.h>

namespace {

void (*g_onCrash)() = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER g_before = nullptr;  // the filter set before, which runs after

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (g_onCrash &&
        (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_IN_PAGE_ERROR || code == EXCEPTION_STACK_OVERFLOW)) {
        g_onCrash();
    }
    // Then the system's report, as for any crash.
    return g_before ? g_before(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void WriteToStandardErrorNow(const char* bytes, std::size_t size) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error && error != INVALID_HANDLE_VALUE) WriteFile(error, bytes, static_cast<DWORD>(size), &written, nullptr);
}

void CatchCrashes(void (*onCrash)()) {
    g_onCrash = onCrash;
    // Room on the stack for the handler when the crash is the stack running
    // out.
    ULONG guarantee = 64 << 10;
    SetThreadStackGuarantee(&guarantee);
    g_before = SetUnhandledExceptionFilter(&OnUnhandledException);
}

bool RoomFor(std::size_t bytes) {
    // Committed, so that the system counts it against what it can give, but
    // never touched, so that it costs nothing.
    void* room = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!room) return false;
    VirtualFree(room, 0, MEM_RELEASE);
    return true;
}
