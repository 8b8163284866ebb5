// The millisecond tick count on Windows: the system's own counter, which
// wraps every 49.7 days just as the seed expects.

#include <windows.h>

#include "accounts/tick_count.h"

std::uint32_t MonotonicTickCount() { return static_cast<std::uint32_t>(GetTickCount()); }
