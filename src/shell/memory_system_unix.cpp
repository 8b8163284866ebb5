// What running out of memory asks of Linux (shell/memory_system.h).

#include "shell/memory_system.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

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
