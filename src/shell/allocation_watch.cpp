// Every allocation by new, on every system, tells the fatal stop of its
// outcome (shell/fatal_stop.h); the C allocation functions do on Linux
// (allocation_watch_unix.cpp). Windows' C library cannot be stood in for.

#include <cstdlib>
#include <new>

#include "shell/fatal_stop.h"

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
