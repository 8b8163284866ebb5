#include "cli/engine/unique_order.h"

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
    : UniqueOrder(std::get<AccountShape>(MakeShape(Pattern::FromCounts(letters, hanzi, digits), Encoding::Gbk)), key) {}

UniqueOrder::UniqueOrder(AccountShape shape, std::uint64_t key) : shape_(std::move(shape)) {
    std::uint64_t state = key;
    for (std::uint64_t& roundKey : roundKeys_) roundKey = Next(state);
    drawKey_ = Next(state);

    for (std::size_t e = 0; e < shape_.elements.size(); ++e) {
        const ShapeElement& element = shape_.elements[e];
        if (element.most == 0) continue;
        Kind kind = Kind::Literal;
        switch (element.kind) {
        case ShapeElement::Kind::Letters: kind = Kind::Letter; break;
        case ShapeElement::Kind::Digits: kind = Kind::Digit; break;
        case ShapeElement::Kind::WindowHanzi: kind = Kind::Hanzi; break;
        case ShapeElement::Kind::Table: kind = element.radix > 1 ? Kind::Table : Kind::Literal; break;
        case ShapeElement::Kind::Literal: break;
        }
        const std::uint32_t radix = kind == Kind::Literal ? 1 : element.radix;
        if (element.Varies()) varying_ = segments_.size();
        segments_.push_back({kind, radix, element.least, places_, e});
        if (radix > 1) places_ += element.least;
    }
    if (varying_ < segments_.size()) {
        NumberVaryingShape();
    } else {
        NumberFixedShape();
    }
    // The smallest even number of bits that holds every number below M.
    int bits = 2;
    while (bits < 64 && (std::uint64_t(1) << bits) < domain_) bits += 2;
    halfBits_ = bits / 2;
    halfMask_ = (std::uint64_t(1) << halfBits_) - 1;
}

void UniqueOrder::NumberFixedShape() {
    // The longest tail of places whose accounts fit in 64 bits.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
    domain_ = 1;
    firstCore_ = places_;
    coreSegment_ = segments_.size();
    for (std::size_t s = segments_.size(); s-- > 0;) {
        const Segment& segment = segments_[s];
        coreSegment_ = s;
        if (segment.radix == 1) continue;
        bool full = false;
        for (std::uint64_t n = 0; n < segment.count; ++n) {
            if (domain_ > kLargest / segment.radix) {
                full = true;
                break;
            }
            domain_ *= segment.radix;
            --firstCore_;
        }
        if (full) break;
    }
    if (segments_.empty()) coreSegment_ = 0;
    if (firstCore_ == 0) capacity_ = domain_;
    // What FillNumbered writes: the numbered places, and the literals after
    // the first of them, the last first.
    fillable_ = shape_.fixedLength;
    for (std::size_t s = segments_.size(); s-- > coreSegment_;) {
        const Segment& segment = segments_[s];
        const ShapeElement& element = shape_.elements[segment.element];
        const std::uint64_t numbered =
            segment.radix == 1
                ? (s == coreSegment_ && firstCore_ > 0 ? 0 : segment.count)
                : segment.count - (firstCore_ > segment.firstPlace ? firstCore_ - segment.firstPlace : 0);
        numberedBytes_ += static_cast<std::size_t>(numbered * element.width);
        fillSteps_.push_back({segment.kind, segment.radix, element.width, numbered, element.Bytes().data()});
    }
}

void UniqueOrder::NumberVaryingShape() {
    // Every place numbered: the accounts of each length, the shortest first.
    const Segment& varying = segments_[varying_];
    const ShapeElement& element = shape_.elements[varying.element];
    unsigned __int128 others = 1, total = 0;
    constexpr unsigned __int128 kLimit = std::numeric_limits<std::uint64_t>::max();
    for (const Segment& segment : segments_) {
        if (&segment == &varying || segment.radix == 1) continue;
        for (std::uint64_t n = 0; n < segment.count && others <= kLimit; ++n) others *= segment.radix;
    }
    if (others > kLimit) {
        numbered_ = false;
        return;
    }
    otherAccounts_ = static_cast<std::uint64_t>(others);
    unsigned __int128 block = others;
    for (std::uint64_t n = 0; n < element.least && block <= kLimit; ++n) block *= varying.radix;
    for (std::uint64_t length = element.least; length <= element.most && total <= kLimit; ++length) {
        if (block > kLimit) {
            total = kLimit + 1;
            break;
        }
        if (varying.radix == 1) {
            total = others * (element.most - element.least + 1);
            break;
        }
        total += block;
        block *= varying.radix;
    }
    if (total > kLimit) {
        numbered_ = false;
        return;
    }
    domain_ = static_cast<std::uint64_t>(total);
    capacity_ = domain_;
    firstCore_ = 0;
    coreSegment_ = 0;
}

std::uint64_t UniqueOrder::LengthOf(std::uint64_t& number) const {
    const Segment& varying = segments_[varying_];
    const std::uint32_t least = shape_.elements[varying.element].least;
    if (varying.radix == 1) {
        const std::uint64_t length = least + number / otherAccounts_;
        number %= otherAccounts_;
        return length;
    }
    // At most 64 lengths have accounts below 2^64: the lengths are tried in
    // turn.
    unsigned __int128 block = otherAccounts_;
    for (std::uint32_t n = 0; n < least; ++n) block *= varying.radix;
    std::uint64_t length = least;
    while (number >= block) {
        number -= static_cast<std::uint64_t>(block);
        block *= varying.radix;
        ++length;
    }
    return length;
}

std::uint64_t UniqueOrder::Drawn(std::uint64_t i, std::uint64_t place) const {
    return Mix(drawKey_ ^ Mix(i * kGolden + place));
}

void UniqueOrder::PermuteRun(std::uint64_t first, std::size_t n, std::uint64_t* into) const {
    // Every account goes through the network once, kRunSideBySide at a time;
    // those whose value lies outside are gathered and go round again, until
    // none is left. Gathering instead of branching on each: whether a value
    // lies inside cannot be foretold.
    std::size_t pending[kRunBatch];
    std::size_t waiting = n;
    for (std::size_t k = 0; k < n; ++k) into[k] = TailOf(first + k), pending[k] = k;
    while (waiting > 0) {
        std::size_t j = 0;
        for (; j + kRunSideBySide <= waiting; j += kRunSideBySide) {
            std::uint64_t x[kRunSideBySide];
            for (std::size_t k = 0; k < kRunSideBySide; ++k) x[k] = into[pending[j + k]];
            Rounds(x);
            for (std::size_t k = 0; k < kRunSideBySide; ++k) into[pending[j + k]] = x[k];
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
