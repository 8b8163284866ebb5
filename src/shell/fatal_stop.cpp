#include "shell/fatal_stop.h"

#include <atomic>
#include <cstdlib>
#include <new>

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

// Every allocation by new records the size it could not get, then throws.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size ? size : 1)) return NoteGranted(), block;
    NoteFailedRequest(size);
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return ::operator new(size); }

// The pairs of the allocations above, so that every block goes back the way
// it came (the address sanitizer checks this).
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
// Callers of the nothrow forms handle a null result themselves.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    void* block = std::malloc(size ? size : 1);
    if (!block) NoteFailedRequest(size);
    if (block) NoteGranted();
    return block;
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return ::operator new(size, nothrow); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
