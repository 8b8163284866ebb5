#pragma once
// The millisecond tick count that seeds the random source (accounts/random.h):
// Linux's in tick_count_unix.cpp, Windows' in tick_count_win.cpp.

#include <cstdint>

// The monotonic clock in milliseconds, taken as unsigned 32 bits. It reads the
// coarse clock, which steps every few milliseconds, as a tick counter does.
std::uint32_t MonotonicTickCount();
