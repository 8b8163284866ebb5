/*
 * Records the status base, installs this system's handlers, and supplies the step the handlers
 * share: remove the temporary files, then exit if a base is set.
 */
#include "export/signal_cleanup.h"

#include <csignal>
#include <cstdlib>

#include "export/signal_cleanup_system.h"
#include "export/temporary_files.h"

namespace {

volatile std::sig_atomic_t g_statusBase = 0;

}  // namespace

void CleanUpAfterSignal(int signal) {
    RemoveTemporaryFiles();
    if (g_statusBase) std::_Exit(g_statusBase + signal);
}

void RemoveTemporaryFilesOnSignals(int statusBase) {
    g_statusBase = statusBase;
    InstallSignalCleanUp();
}
