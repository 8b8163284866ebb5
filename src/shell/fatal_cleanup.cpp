/*
 * Keeps the one cleanup function pointer in an atomic, read without locking by RunFatalCleanup.
 */
#include "shell/fatal_cleanup.h"

#include <atomic>

namespace {

std::atomic<FatalCleanup> g_cleanup{nullptr};

}  // namespace

void SetFatalCleanup(FatalCleanup cleanup) { g_cleanup.store(cleanup); }

void RunFatalCleanup() {
    if (const FatalCleanup cleanup = g_cleanup.load()) cleanup();
}
