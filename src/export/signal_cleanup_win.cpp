// What ends a program on Windows early, and the temporary files it must not
// leave behind: the console's Ctrl+C, Ctrl+Break, closing the console window,
// logging off and shutting down reach a handler on a thread of their own; a
// crash reaches the unhandled-exception filter; abort() raises SIGABRT.
//
// An event stands for the signal it is on Linux (Ctrl+C 2, closing 1, logoff
// and shutdown 15, Ctrl+Break 3), as scripts written for both systems expect.

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "export/cleanup_held.h"
#include "export/signal_cleanup_system.h"
#include "export/temporary_files.h"

namespace {

int SignalOfEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT: return 2;
    case CTRL_BREAK_EVENT: return 3;
    case CTRL_CLOSE_EVENT: return 1;
    default: return 15;  // logoff, shutdown
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    {
        // Held: a record being changed is complete before the handler
        // reads the list.
        const CleanUpHeld held;
        CleanUpAfterSignal(SignalOfEvent(event));
    }
    return FALSE;  // the next handler, in the end the system's: the usual ending
}

LPTOP_LEVEL_EXCEPTION_FILTER g_filterBefore = nullptr;

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    RemoveTemporaryFiles();  // not held: the crash may be inside a held stretch
    return g_filterBefore ? g_filterBefore(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
    CleanUpAfterSignal(SIGABRT);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

void InstallSignalCleanUp() {
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    g_filterBefore = SetUnhandledExceptionFilter(&OnCrash);
    std::signal(SIGABRT, &OnAbort);
}
