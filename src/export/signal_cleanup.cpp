#include "export/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include "export/file_writer.h"

namespace {

volatile sig_atomic_t g_exitStatus = 0;

void OnSignal(int signal) {
    RemoveTemporaryFiles();
    if (g_exitStatus) _exit(g_exitStatus + signal);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(signal, &usual, nullptr);
    raise(signal);
}

}  // namespace

void RemoveTemporaryFilesOnSignals(int exitStatus) {
    g_exitStatus = exitStatus;
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, signal);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        // A signal the parent ignores (nohup) stays ignored.
        struct sigaction before {};
        sigaction(signal, nullptr, &before);
        if (before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}
