#include "cli/unique_order.h"

#include <limits>

namespace {

constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

// SplitMix64's finaliser: a bijection of 64-bit values that mixes every bit.
std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// SplitMix64: the next value of a sequence.
std::uint64_t Next(std::uint64_t& state) { return Mix(state += kGolden); }

}  // namespace

std::uint64_t UniqueOrder::KeyFromSeed(std::uint32_t seed) {
    return Mix(kGolden * (static_cast<std::uint64_t>(seed) + 1));
}

// A key from the time, for a list that need not be made again.
std::uint64_t UniqueOrder::KeyFromClock(std::uint64_t nanoseconds) { return Mix(~Mix(nanoseconds)); }

UniqueOrder::UniqueOrder(std::int32_t letters, std::int32_t hanzi, std::int32_t digits, std::uint64_t key)
    : letters_(letters > 0 ? letters : 0), hanzi_(hanzi > 0 ? hanzi : 0), digits_(digits > 0 ? digits : 0) {
    places_ = static_cast<std::uint64_t>(letters_ + hanzi_ + digits_);
    std::uint64_t state = key;
    for (std::uint64_t& roundKey : roundKeys_) roundKey = Next(state);
    drawKey_ = Next(state);

    // The longest tail of places whose accounts fit in 64 bits.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    domain_ = 1;
    firstCore_ = places_;
    while (firstCore_ > 0) {
        const Kind kind = KindAt(firstCore_ - 1);
        if (domain_ > kLargest / Radix(kind)) break;
        domain_ *= Radix(kind);
        if (runs_.empty() || runs_.back().kind != kind) runs_.push_back({kind, 0});
        ++runs_.back().places;
        --firstCore_;
    }
    if (firstCore_ == 0) capacity_ = domain_;

    // The smallest even number of bits that holds every number below M.
    int bits = 2;
    while (bits < 64 && (std::uint64_t(1) << bits) < domain_) bits += 2;
    halfBits_ = bits / 2;
    halfMask_ = (std::uint64_t(1) << halfBits_) - 1;
}

UniqueOrder::Kind UniqueOrder::KindAt(std::uint64_t place) const {
    if (place < static_cast<std::uint64_t>(letters_)) return Kind::Letter;
    if (place < static_cast<std::uint64_t>(letters_ + hanzi_)) return Kind::Hanzi;
    return Kind::Digit;
}

std::uint64_t UniqueOrder::Drawn(std::uint64_t i, std::uint64_t place) const {
    return Mix(drawKey_ ^ Mix(i * kGolden + place));
}

void UniqueOrder::PermuteRun(std::uint64_t first, std::size_t n, std::uint64_t* into) const {
    // Each lane walks one account's value round the network until it lies
    // inside, then takes the next account, so that no lane waits for another.
    // A lane with no account left walks a stand-in of its own, written past
    // the n numbers. Selections instead of branches: whether a value lies
    // inside cannot be foretold.
    std::uint64_t x[kRunLanes];
    std::size_t slot[kRunLanes];
    std::size_t next = 0;
    for (std::size_t lane = 0; lane < kRunLanes; ++lane) {
        slot[lane] = next < n ? next++ : n + lane;
        x[lane] = TailOf(first + slot[lane]);
    }
    for (std::size_t outstanding = n; outstanding > 0;) {
        Rounds(x);
        for (std::size_t lane = 0; lane < kRunLanes; ++lane) {
            const bool inside = x[lane] < domain_;
            into[slot[lane]] = x[lane];
            outstanding -= inside && slot[lane] < n;
            const std::size_t fresh = next < n ? next : n + lane;
            next += inside && next < n;
            const std::uint64_t start = TailOf(first + fresh);
            slot[lane] = inside ? fresh : slot[lane];
            x[lane] = inside ? start : x[lane];
        }
    }
}
