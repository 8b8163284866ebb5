#include "shell/coarse_clock.h"

#include <time.h>

// The coarse clock costs a few nanoseconds where the fine one costs tens.
std::int64_t CoarseNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
