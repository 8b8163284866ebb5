#include "shell/fatal_stop.h"

#include <atomic>

namespace {

std::atomic<std::size_t> g_lastFailedRequest{0};
std::atomic<bool> g_failureOutstanding{false};

}  // namespace

void NoteFailedRequest(std::size_t size) {
    g_lastFailedRequest.store(size ? size : 1, std::memory_order_relaxed);
    g_failureOutstanding.store(true, std::memory_order_relaxed);
}

void NoteGranted() {
    if (g_failureOutstanding.load(std::memory_order_relaxed))
        g_failureOutstanding.store(false, std::memory_order_relaxed);
}

std::size_t LastFailedRequest() { return g_lastFailedRequest.load(std::memory_order_relaxed); }

bool FailureOutstanding() { return g_failureOutstanding.load(std::memory_order_relaxed); }

#include <atomic>

namespace {

std::atomic<FatalCleanup> g_cleanup{nullptr};

}  // namespace

void SetFatalCleanup(FatalCleanup cleanup) { g_cleanup.store(cleanup); }

void RunFatalCleanup() {
    if (const FatalCleanup cleanup = g_cleanup.load()) cleanup();
}
