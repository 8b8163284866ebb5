// What running out of memory asks of Linux (shell/memory_system.h).

#include "shell/memory_system.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "shell/failed_allocations.h"

namespace {

void (*g_onCrash)() = nullptr;

void OnCrashSignal(int signal) {
    if (g_onCrash) g_onCrash();
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigemptyset(&usual.sa_mask);
    sigaction(signal, &usual, nullptr);
    raise(signal);
}

}  // namespace

void WriteToStandardErrorNow(const char* bytes, std::size_t size) {
    if (write(STDERR_FILENO, bytes, size) < 0) {
        // nothing more to be done
    }
}

void CatchCrashes(void (*onCrash)()) {
    g_onCrash = onCrash;
    // On a stack of its own: the crash may be the stack running out.
    static char alternateStack[1 << 16];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = &OnCrashSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

bool RoomFor(std::size_t bytes) {
    // Asked of the system directly, so that the allocator's own tuning stays
    // as it was; never touched, so it costs no memory.
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, bytes);
    return true;
}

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
