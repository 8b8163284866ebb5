#pragma once
// A monotonic clock that is cheap to read, at the price of stepping every
// few milliseconds: for the pump, which reads it on every call from a
// running handler. Linux's is in coarse_clock_unix.cpp (4 ms steps here),
// Windows' in coarse_clock_win.cpp (the tick count, 10 to 16 ms).

#include <cstdint>

std::int64_t CoarseNanoseconds();
