/*
 * Converts the millisecond tick count since boot into nanoseconds.
 */
#include "shell/coarse_clock.h"

#include <windows.h>

std::int64_t CoarseNanoseconds() { return static_cast<std::int64_t>(GetTickCount64()) * 1'000'000; }
