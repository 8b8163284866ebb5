// The C allocation functions on Linux stand in for the C library's own and
// tell the fatal stop of each outcome (shell/fatal_stop.h), so that a crash
// in the toolkit after a malloc that failed is known for a lack of memory.

#include <cstdint>
#include <cstdlib>

#include "shell/fatal_stop.h"

// The C allocation functions too, which the toolkit's containers use: glibc's
// own, with the size of a failure recorded. (The address sanitizer brings
// allocation functions of its own; there these stay glibc's.)
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ACCOUNT_GENERATOR_SANITIZED_ALLOCATION
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ACCOUNT_GENERATOR_SANITIZED_ALLOCATION
#endif
#if !defined(ACCOUNT_GENERATOR_SANITIZED_ALLOCATION)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);

void* malloc(std::size_t size) {
    void* block = __libc_malloc(size);
    if (!block && size) NoteFailedRequest(size);
    if (block) NoteGranted();
    return block;
}

void* calloc(std::size_t count, std::size_t size) {
    void* block = __libc_calloc(count, size);
    if (!block && count && size) NoteFailedRequest(count > SIZE_MAX / size ? SIZE_MAX : count * size);
    if (block) NoteGranted();
    return block;
}

void* realloc(void* block, std::size_t size) {
    void* moved = __libc_realloc(block, size);
    if (!moved && size) NoteFailedRequest(size);
    if (moved) NoteGranted();
    return moved;
}

void free(void* block) { __libc_free(block); }
}
#endif
