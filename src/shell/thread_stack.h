#pragma once
// The calling thread's stack, which grows down towards `lowest`: Linux's
// answer is in thread_stack_unix.cpp, Windows' in thread_stack_win.cpp. A
// size of 0 means the system did not say.

#include <cstddef>
#include <cstdint>

struct ThreadStack {
    std::uintptr_t lowest = 0;
    std::size_t size = 0;
};

ThreadStack CurrentThreadStack();
