/*
 * Holds off the signal clean-up on Linux by blocking every blockable signal on this thread, and
 * restores the previous mask afterwards.
 */
#include "export/cleanup_held.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

static_assert(sizeof(sigset_t) <= 128, "the mask fits where it is kept");

CleanUpHeld::CleanUpHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(before_));
}

// Restores the saved mask rather than unblocking, so a hold nested inside another one leaves
// signals blocked until the outer one ends.
CleanUpHeld::~CleanUpHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr); }

void RemoveFileInHandler(const char* path) { unlink(path); }
