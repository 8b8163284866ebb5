#include "accounts/random.h"

#include "accounts/tick_count.h"

namespace {

using random_detail::g_state;

// The fixed count, when one is set.
bool g_fixed = false;
std::uint32_t g_fixedTick = 0;

std::uint32_t TickCount() { return g_fixed ? g_fixedTick : MonotonicTickCount(); }

}  // namespace

FixedTickCount::FixedTickCount(std::uint32_t tick) : outermost_(!g_fixed), before_(g_fixedTick) {
    g_fixed = true;
    g_fixedTick = tick;
}

FixedTickCount::~FixedTickCount() {
    g_fixedTick = before_;
    g_fixed = !outermost_;
}

void FixedTickCount::Set(std::uint32_t tick) { g_fixedTick = tick; }

std::uint32_t FixedTickCount::Get() const { return g_fixedTick; }

void SeedRandom(RandomState& state) {
    const std::uint32_t seed = TickCount() + state.accumulator;
    state.accumulator += (seed & 0xFFu) + 100u;
    state.generator = seed;
}

std::int32_t RandomInRange(std::int32_t lo, std::int32_t hi) {
    if (lo < 0) lo = 0;
    if (hi < 0) hi = 0;
    const std::int32_t a = lo < hi ? lo : hi;
    const std::int32_t b = lo < hi ? hi : lo;
    if (a == b) return a;
    const std::int32_t span = b - a;  // 1 .. the largest int32
    const std::int32_t divisor = span == std::numeric_limits<std::int32_t>::max() ? span : span + 1;
    return a + NextRandom() % divisor;
}

RandomState RandomStateAfterSeedings(RandomState state, std::uint32_t tick, std::uint64_t seedings) {
    // A seeding adds (seed & 0xFF) + 100 to the accumulator, seed being the
    // tick count plus the accumulator. So the seed's low byte l becomes
    // 2l + 100 (mod 256), which reaches 156 within 8 seedings from any start
    // and stays there: from then on every seeding adds exactly 256.
    for (; seedings > 0; --seedings) {
        const std::uint32_t seed = tick + state.accumulator;
        const std::uint32_t step = (seed & 0xFFu) + 100u;
        if (step == 256u) {
            // The rest in one go, modulo 2^32 as the accumulator counts.
            const std::uint32_t rest = static_cast<std::uint32_t>(seedings);
            state.generator = seed + 256u * (rest - 1u);
            state.accumulator += 256u * rest;
            return state;
        }
        state.accumulator += step;
        state.generator = seed;
    }
    return state;
}

RandomState CurrentRandomState() { return g_state; }
void RestoreRandomState(RandomState state) { g_state = state; }
