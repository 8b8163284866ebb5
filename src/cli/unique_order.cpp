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
    // Every account goes through the network once, kRunLanes side by side;
    // those whose value lies outside are gathered and go round again, until
    // none is left. Gathering instead of branching on each: whether a value
    // lies inside cannot be foretold.
    std::size_t pending[kRunBatch];
    std::size_t waiting = n;
    for (std::size_t k = 0; k < n; ++k) into[k] = TailOf(first + k), pending[k] = k;
    while (waiting > 0) {
        std::size_t j = 0;
        for (; j + kRunLanes <= waiting; j += kRunLanes) {
            std::uint64_t x[kRunLanes];
            for (std::size_t lane = 0; lane < kRunLanes; ++lane) x[lane] = into[pending[j + lane]];
            Rounds(x);
            for (std::size_t lane = 0; lane < kRunLanes; ++lane) into[pending[j + lane]] = x[lane];
        }
        for (; j < waiting; ++j) into[pending[j]] = Rounds(into[pending[j]]);
        std::size_t outside = 0;
        for (j = 0; j < waiting; ++j) {
            pending[outside] = pending[j];
            outside += into[pending[j]] >= domain_;
        }
        waiting = outside;
    }
}
