/*
 * Blocks every signal on the calling thread while a SignalsHeld lives, then restores the mask it
 * saved.
 */
#include "export/signals_held.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

static_assert(sizeof(sigset_t) <= 128, "the mask fits where it is kept");

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, reinterpret_cast<sigset_t*>(before_));
}

SignalsHeld::~SignalsHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(before_), nullptr); }

// unlink is async-signal-safe, and its result is ignored.
void RemoveFileInHandler(const char* path) { unlink(path); }
