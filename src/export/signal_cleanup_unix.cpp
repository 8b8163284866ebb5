// The signal clean-up on Linux: a handler for every signal whose default
// action ends the process.

#include <signal.h>

#include "export/signal_cleanup_system.h"

namespace {

// signal(7)'s signals whose default action is Term or Core, ending with 0;
// the real-time signals are added at run time, as their range is the C
// library's.
const int kEndingSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,
    SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,  0,
};

void OnSignal(int signal) {
    CleanUpAfterSignal(signal);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(signal, &usual, nullptr);
    raise(signal);
}

template <class Each>
void ForEachEndingSignal(Each each) {
    for (const int* signal = kEndingSignals; *signal; ++signal) each(*signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) each(signal);
}

}  // namespace

void InstallSignalCleanUp() {
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    ForEachEndingSignal([&](int signal) { sigaddset(&action.sa_mask, signal); });
    ForEachEndingSignal([&](int signal) {
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler == SIG_IGN) return;
        sigaction(signal, &action, nullptr);
    });
}
