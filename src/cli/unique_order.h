#pragma once
// The accounts of a format, each at most once, in an order that looks random:
// what `--unique` writes.
//
// The accounts of a format are numbered 0 .. N-1, N = 26^letters × 1849^hanzi ×
// 10^digits: the number written in mixed radix, one place a character, the
// last character the lowest place (a letter 'a' + v, a Chinese character the
// GB2312 pair 0xB0 + v / 43, 0xB0 + v % 43 as accounts/hanzi_range.h numbers
// them, a digit '0' + v). Account i of the
// list is number f(i), where f is a keyed bijection of [0, N): a balanced
// Feistel network of 6 rounds on the smallest even number of bits that holds
// N, walked again while it lands at N or beyond. So no account comes twice,
// memory does not grow, and the order is fixed by the key alone.
//
// Where N does not fit in 64 bits, the bijection numbers only the last
// characters (the longest tail whose M accounts fit in 64 bits), and each
// character before them is drawn from the key and i; the tails differ, so the
// accounts do too. Past the first M, account i = qM + r has the tail of
// account r, and the character just before the tail is account r's moved on
// by q places (modulo its kind's radix, which is more than any q, as a tail
// one character longer would not fit): so every i below 2^64 is an account
// of its own.
//
// The key comes from --seed, or from the clock. These rules are a promise:
// the same seed gives the same bytes in every version.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "accounts/hanzi_range.h"

class UniqueOrder {
public:
    UniqueOrder(std::int32_t letters, std::int32_t hanzi, std::int32_t digits, std::uint64_t key);

    // How many accounts the format has, when that fits in 64 bits; nothing
    // when it does not: then every i below 2^64 gives an account of its own.
    std::optional<std::uint64_t> Capacity() const { return capacity_; }

    // Account i (below the capacity), character by character: `out` takes
    // AppendByte(char) and AppendHanzi(lead, trail).
    template <class Out>
    void Write(std::uint64_t i, Out& out) const;
    // Accounts first .. first + count - 1, each followed by `endLine(out)`:
    // the same bytes as Write one by one, four accounts at a time through the
    // bijection so that the processor overlaps them.
    template <class Out, class EndLine>
    void WriteRun(std::uint64_t first, std::uint64_t count, Out& out, EndLine endLine) const;

    static std::uint64_t KeyFromSeed(std::uint32_t seed);
    static std::uint64_t KeyFromClock(std::uint64_t nanoseconds);

private:
    enum class Kind : std::uint8_t { Letter, Hanzi, Digit };
    static std::uint32_t Radix(Kind kind) { return kind == Kind::Letter ? 26 : kind == Kind::Hanzi ? kHanziCount : 10; }

    // A run of numbered places of one kind, lowest first.
    struct Run {
        Kind kind;
        std::uint32_t places;
    };

    std::uint64_t Rounds(std::uint64_t x) const;   // the Feistel network once
    std::uint64_t Permute(std::uint64_t x) const;  // the bijection of [0, M)
    std::uint64_t Drawn(std::uint64_t i, std::uint64_t place) const;
    Kind KindAt(std::uint64_t place) const;
    template <class Out>
    static void Put(Kind kind, std::uint32_t value, Out& out);
    // The drawn places of account i, then its numbered places from `number`.
    template <class Out>
    void WriteNumbered(std::uint64_t i, std::uint64_t number, Out& out) const;
    template <class Out>
    void WriteDrawn(std::uint64_t i, Out& out) const;
    // The numbered places of several numbers at once, lowest place first,
    // each with a divisor the compiler knows; the numbers are used up.
    template <std::size_t kLanes>
    void Decompose(std::uint64_t (&numbers)[kLanes], std::uint32_t (&values)[kLanes][64]) const;
    template <class Out>
    void WriteValues(const std::uint32_t (&values)[64], Out& out) const;
    template <class Out>
    void WriteValuesTo(const std::uint32_t (&values)[64], Out& out) const;
    std::uint64_t TailOf(std::uint64_t i) const { return i < domain_ ? i : i % domain_; }

    std::int64_t letters_, hanzi_, digits_;
    std::uint64_t places_;     // characters in an account
    std::uint64_t firstCore_;  // the first place that the bijection numbers
    std::uint64_t domain_;     // M: how many tails the bijection numbers
    std::optional<std::uint64_t> capacity_;
    int halfBits_;
    std::uint64_t halfMask_;
    std::uint64_t roundKeys_[6];
    std::uint64_t drawKey_;
    std::vector<Run> runs_;   // the numbered places, last place first
    std::size_t corePlaces_;  // how many places they are
};

// A round's function: the high bits of one multiplication, which every bit
// of its input reaches. (A Feistel network is a bijection whatever the round
// function is.)
inline std::uint64_t UniqueOrder::Rounds(std::uint64_t x) const {
    constexpr std::uint64_t kRoundMultiplier = 0xD6E8FEB86659FD93ull;
    const int shift = 64 - halfBits_;
    std::uint64_t left = x >> halfBits_, right = x & halfMask_;
    for (const std::uint64_t roundKey : roundKeys_) {
        const std::uint64_t next = left ^ (((right ^ roundKey) * kRoundMultiplier) >> shift);
        left = right;
        right = next;
    }
    return left << halfBits_ | right;
}

inline std::uint64_t UniqueOrder::Permute(std::uint64_t x) const {
    do x = Rounds(x);
    while (x >= domain_);  // walk on until the value lies inside
    return x;
}

template <class Out>
void UniqueOrder::Put(Kind kind, std::uint32_t value, Out& out) {
    switch (kind) {
    case Kind::Letter: out.AppendByte(static_cast<char>('a' + value)); break;
    case Kind::Hanzi: out.AppendHanzi(HanziLead(value), HanziTrail(value)); break;
    case Kind::Digit: out.AppendByte(static_cast<char>('0' + value)); break;
    }
}

template <class Out>
void UniqueOrder::WriteDrawn(std::uint64_t i, Out& out) const {
    // i = lap × M + tail; only formats beyond 64 bits have a lap past 0.
    if (firstCore_ == 0) return;
    const std::uint64_t lap = i < domain_ ? 0 : i / domain_;
    const std::uint64_t tail = TailOf(i);
    for (std::uint64_t place = 0; place < firstCore_; ++place) {
        const Kind kind = KindAt(place);
        const bool lastDrawn = place + 1 == firstCore_;
        const std::uint64_t value = lastDrawn ? Drawn(tail, place) % Radix(kind) + lap : Drawn(i, place);
        Put(kind, static_cast<std::uint32_t>(value % Radix(kind)), out);
    }
}

template <std::size_t kLanes>
void UniqueOrder::Decompose(std::uint64_t (&numbers)[kLanes], std::uint32_t (&values)[kLanes][64]) const {
    // The lanes side by side, so that the processor overlaps their chains of
    // divisions.
    std::size_t k = 0;
    for (const Run& run : runs_) {
        for (std::uint32_t n = 0; n < run.places; ++n, ++k) {
            switch (run.kind) {
            case Kind::Letter:
                for (std::size_t lane = 0; lane < kLanes; ++lane) {
                    values[lane][k] = static_cast<std::uint32_t>(numbers[lane] % 26), numbers[lane] /= 26;
                }
                break;
            case Kind::Hanzi:
                for (std::size_t lane = 0; lane < kLanes; ++lane) {
                    values[lane][k] = static_cast<std::uint32_t>(numbers[lane] % kHanziCount);
                    numbers[lane] /= kHanziCount;
                }
                break;
            case Kind::Digit:
                for (std::size_t lane = 0; lane < kLanes; ++lane) {
                    values[lane][k] = static_cast<std::uint32_t>(numbers[lane] % 10), numbers[lane] /= 10;
                }
                break;
            }
        }
    }
}

template <class Out>
void UniqueOrder::WriteValues(const std::uint32_t (&values)[64], Out& out) const {
    if constexpr (std::is_copy_assignable_v<Out>) {
        // Into a copy of the sink of its own: where it writes then stays in a
        // register, instead of being read back after every byte (a byte
        // written through a char pointer could have changed it).
        Out local = out;
        WriteValuesTo(values, local);
        out = local;
    } else {
        WriteValuesTo(values, out);
    }
}

template <class Out>
inline __attribute__((always_inline)) void UniqueOrder::WriteValuesTo(const std::uint32_t (&values)[64],
                                                                      Out& out) const {
    std::size_t k = corePlaces_;
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        switch (run->kind) {
        case Kind::Letter:
            for (std::uint32_t n = 0; n < run->places; ++n) out.AppendByte(static_cast<char>('a' + values[--k]));
            break;
        case Kind::Hanzi:
            for (std::uint32_t n = 0; n < run->places; ++n) {
                --k;
                out.AppendHanzi(HanziLead(values[k]), HanziTrail(values[k]));
            }
            break;
        case Kind::Digit:
            for (std::uint32_t n = 0; n < run->places; ++n) out.AppendByte(static_cast<char>('0' + values[--k]));
            break;
        }
    }
}

template <class Out>
void UniqueOrder::WriteNumbered(std::uint64_t i, std::uint64_t number, Out& out) const {
    WriteDrawn(i, out);
    std::uint64_t numbers[1] = {number};
    std::uint32_t values[1][64];
    Decompose(numbers, values);
    WriteValues(values[0], out);
}

template <class Out>
void UniqueOrder::Write(std::uint64_t i, Out& out) const {
    WriteNumbered(i, Permute(TailOf(i)), out);
}

template <class Out, class EndLine>
void UniqueOrder::WriteRun(std::uint64_t first, std::uint64_t count, Out& out, EndLine endLine) const {
    constexpr std::uint64_t kLanes = 4;
    std::uint64_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        // Four accounts through the rounds together; while any of them lies
        // outside, all go round again, each keeping its value once inside.
        std::uint64_t x[kLanes];
        for (std::uint64_t lane = 0; lane < kLanes; ++lane) x[lane] = Rounds(TailOf(first + k + lane));
        while (x[0] >= domain_ || x[1] >= domain_ || x[2] >= domain_ || x[3] >= domain_) {
            for (std::uint64_t lane = 0; lane < kLanes; ++lane) {
                const std::uint64_t next = Rounds(x[lane]);
                x[lane] = x[lane] >= domain_ ? next : x[lane];
            }
        }
        std::uint32_t values[kLanes][64];
        Decompose(x, values);
        for (std::uint64_t lane = 0; lane < kLanes; ++lane) {
            WriteDrawn(first + k + lane, out);
            WriteValues(values[lane], out);
            endLine(out);
        }
    }
    for (; k < count; ++k) {
        Write(first + k, out);
        endLine(out);
    }
}
