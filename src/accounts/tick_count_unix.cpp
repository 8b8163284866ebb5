// The millisecond tick count on Linux: the monotonic clock, read coarsely, as
// a tick counter steps (tick_count_win.cpp reads the system counter).

#include <time.h>

#include "accounts/tick_count.h"

std::uint32_t MonotonicTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}
