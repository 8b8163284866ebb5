/*
 * Takes the stack bounds from the current thread's limits.
 */
#include "shell/thread_stack.h"

#include <windows.h>

ThreadStack CurrentThreadStack() {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    ThreadStack stack;
    // Limits that are not ordered leave size 0, meaning unknown.
    if (high > low) {
        stack.lowest = low;
        stack.size = high - low;
    }
    return stack;
}
