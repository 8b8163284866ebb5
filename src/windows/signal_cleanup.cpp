// What ends a program on Windows early, and the temporary files it must not
// leave behind: the console's Ctrl+C, Ctrl+Break, closing the console window,
// logging off and shutting down reach a handler on a thread of their own; a
// crash reaches the unhandled-exception filter; abort() raises SIGABRT.
//
// The handler removes the writers' temporary files, then the program ends as
// it would have: by the event's own status, or with the status given to
// RemoveTemporaryFilesOnSignals plus the number of the signal that stands
// for the event on Linux (Ctrl+C 2, closing 1, logoff and shutdown 15,
// Ctrl+Break 3), as scripts written for both systems expect.

#include <windows.h>

#include <csignal>
#include <cstdlib>

#include "export/signal_cleanup.h"
#include "export/signals_held.h"
#include "export/temporary_files.h"

namespace {

volatile LONG g_exitStatus = 0;

int SignalOfEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT: return 2;
    case CTRL_BREAK_EVENT: return 3;
    case CTRL_CLOSE_EVENT: return 1;
    default: return 15;  // logoff, shutdown
    }
}

// Entering what SignalsHeld enters: a record being changed is complete
// before the handler reads the list.
void RemoveWhileHeld() {
    const SignalsHeld held;
    RemoveTemporaryFiles();
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    RemoveWhileHeld();
    if (g_exitStatus) ExitProcess(static_cast<UINT>(g_exitStatus + SignalOfEvent(event)));
    return FALSE;  // the next handler, in the end the system's: the usual ending
}

LPTOP_LEVEL_EXCEPTION_FILTER g_filterBefore = nullptr;

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
    RemoveTemporaryFiles();  // not held: the crash may be inside a held stretch
    return g_filterBefore ? g_filterBefore(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
    RemoveTemporaryFiles();
    if (g_exitStatus) _exit(g_exitStatus + SIGABRT);
    std::signal(SIGABRT, SIG_DFL);
    std::raise(SIGABRT);
}

}  // namespace

void RemoveTemporaryFilesOnSignals(int exitStatus) {
    g_exitStatus = exitStatus;
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
    g_filterBefore = SetUnhandledExceptionFilter(&OnCrash);
    std::signal(SIGABRT, &OnAbort);
}
