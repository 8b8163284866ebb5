/*
 * Reads the calling thread's stack bounds from its pthread attributes.
 */
#include "shell/thread_stack.h"

#include <pthread.h>

ThreadStack CurrentThreadStack() {
    ThreadStack stack;
    pthread_attr_t attributes;
    // On failure the stack stays zeroed, size 0 meaning unknown; the attributes are destroyed only
    // once obtained.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return stack;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0) {
        stack.lowest = reinterpret_cast<std::uintptr_t>(address);
        stack.size = size;
    }
    pthread_attr_destroy(&attributes);
    return stack;
}
