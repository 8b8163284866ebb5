#pragma once
// The program's one source of randomness: a 32-bit linear congruential
// generator with a 15-bit output, reseeded from a millisecond tick count.
//
// SeedRandom adds the tick count to a running accumulator, so that two seedings
// in the same millisecond still get different seeds; a given sequence of tick
// readings always yields the same draws. It is not for security.

#include <cstdint>
#include <limits>

// While it lives, every seeding reads `tick` instead of the clock: for
// reproducible runs and tests. When it ends, the clock reads what it did
// before (an outer FixedTickCount's count, or the time).
class FixedTickCount {
public:
    explicit FixedTickCount(std::uint32_t tick);
    ~FixedTickCount();
    FixedTickCount(const FixedTickCount&) = delete;
    FixedTickCount& operator=(const FixedTickCount&) = delete;

    void Set(std::uint32_t tick);
    std::uint32_t Get() const;

private:
    bool outermost_;
    std::uint32_t before_;  // an outer one's count
};

// The state behind the functions below: the seed accumulator (0 at start) and
// the generator state (1 until the first seeding).
struct RandomState {
    std::uint32_t accumulator = 0;
    std::uint32_t generator = 1;
};
// The state is the calling thread's own: each thread that draws has its own
// sequence, and the window draws on one thread only.
RandomState CurrentRandomState();
void RestoreRandomState(RandomState state);

// The state after `seedings` more seedings that each read the tick count
// `tick`, in a moment whatever the number: a list made with a fixed tick count
// can be entered anywhere.
RandomState RandomStateAfterSeedings(RandomState state, std::uint32_t tick, std::uint64_t seedings);

namespace random_detail {
// Defined here, with its constant initial value in sight, so that a draw
// reaches it directly instead of through a call that checks for a thread's
// first use.
inline thread_local RandomState g_state;
}  // namespace random_detail

// The draws below work on the calling thread's state, or on a state that
// the caller holds: a loop that draws millions of times keeps it in a local
// (CurrentRandomState, then RestoreRandomState), where a thread's own
// variable would be reached through a call on every draw on systems that
// emulate it (mingw-w64).
void SeedRandom(RandomState& state);
inline void SeedRandom() { SeedRandom(random_detail::g_state); }

// 0..32767; steps the generator once.
inline int NextRandom(RandomState& state) {
    state.generator = state.generator * 214013u + 2531011u;
    return static_cast<int>((state.generator >> 16) & 0x7FFFu);
}
inline int NextRandom() { return NextRandom(random_detail::g_state); }

// Between the two bounds, both included. A negative bound counts as 0 and
// swapped bounds are put in order; equal bounds give that value without a
// draw. A range wider than 32768 values only ever yields its lowest 32768.
std::int32_t RandomInRange(std::int32_t lo = 0, std::int32_t hi = std::numeric_limits<std::int32_t>::max());

// RandomInRange(lo, hi) for bounds known when building, positive, in order and
// distinct: the same draw, with a divisor the compiler knows.
template <std::int32_t lo, std::int32_t hi>
inline std::int32_t RandomInFixedRange(RandomState& state = random_detail::g_state) {
    static_assert(0 <= lo && lo < hi && hi - lo < std::numeric_limits<std::int32_t>::max(),
                  "bounds that RandomInRange takes as they are");
    return lo + NextRandom(state) % (hi - lo + 1);
}
