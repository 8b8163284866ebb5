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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <utility>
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
    // the same bytes as Write one by one, made faster. Several accounts go
    // through the bijection side by side. A sink that hands out room,
    // `char* Take(bytes)` with `kHanziBytes` and `PutHanzi(char*, v)` for
    // character v, has the numbered characters written straight into it,
    // the digits two at a time.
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

    std::uint64_t Rounds(std::uint64_t x) const;  // the Feistel network once
    template <std::size_t kLanes>
    void Rounds(std::uint64_t (&x)[kLanes]) const;  // the same for several values side by side
    // How many accounts WriteRun takes through the bijection at a time, and
    // side by side.
    static constexpr std::size_t kRunBatch = 256, kRunLanes = 4;
    // The numbers of accounts first .. first + n - 1 (n <= kRunBatch) into
    // `into`.
    void PermuteRun(std::uint64_t first, std::size_t n, std::uint64_t* into) const;
    // The numbered places of `number` into the bytes that end at `end`.
    template <class Out>
    void FillNumbered(std::uint64_t number, char* end, Out& out) const;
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
    std::vector<Run> runs_;  // the numbered places, last place first
};

// A round's function: the high bits of one multiplication, which every bit
// of its input reaches. (A Feistel network is a bijection whatever the round
// function is.)
template <std::size_t kLanes>
inline __attribute__((always_inline)) void UniqueOrder::Rounds(std::uint64_t (&x)[kLanes]) const {
    constexpr std::uint64_t kRoundMultiplier = 0xD6E8FEB86659FD93ull;
    const int shift = 64 - halfBits_;
    std::uint64_t left[kLanes], right[kLanes];
    for (std::size_t lane = 0; lane < kLanes; ++lane)
        left[lane] = x[lane] >> halfBits_, right[lane] = x[lane] & halfMask_;
    for (const std::uint64_t roundKey : roundKeys_) {
        for (std::size_t lane = 0; lane < kLanes; ++lane) {
            const std::uint64_t next = left[lane] ^ (((right[lane] ^ roundKey) * kRoundMultiplier) >> shift);
            left[lane] = right[lane];
            right[lane] = next;
        }
    }
    for (std::size_t lane = 0; lane < kLanes; ++lane) x[lane] = left[lane] << halfBits_ | right[lane];
}

inline std::uint64_t UniqueOrder::Rounds(std::uint64_t x) const {
    std::uint64_t lanes[1] = {x};
    Rounds(lanes);
    return lanes[0];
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

template <class Out>
void UniqueOrder::WriteNumbered(std::uint64_t i, std::uint64_t number, Out& out) const {
    WriteDrawn(i, out);
    // The numbered places come lowest first, so they are taken apart before
    // they are written.
    std::uint32_t values[64];
    std::size_t k = 0;
    for (const Run& run : runs_) {
        for (std::uint32_t n = 0; n < run.places; ++n, ++k) {
            values[k] = static_cast<std::uint32_t>(number % Radix(run.kind));
            number /= Radix(run.kind);
        }
    }
    for (auto run = runs_.rbegin(); run != runs_.rend(); ++run) {
        for (std::uint32_t n = 0; n < run->places; ++n) Put(run->kind, values[--k], out);
    }
}

template <class Out>
void UniqueOrder::Write(std::uint64_t i, Out& out) const {
    WriteNumbered(i, Permute(TailOf(i)), out);
}

// Whether a sink hands out room for bytes (see WriteRun).
template <class Out, class = void>
struct TakesRoom : std::false_type {};
template <class Out>
struct TakesRoom<Out, std::void_t<decltype(std::declval<Out&>().Take(std::size_t()))>> : std::true_type {};

// "00" .. "99".
struct DigitPairs {
    char bytes[200];
    constexpr DigitPairs() : bytes() {
        for (int v = 0; v < 100; ++v)
            bytes[2 * v] = static_cast<char>('0' + v / 10), bytes[2 * v + 1] = static_cast<char>('0' + v % 10);
    }
};
inline constexpr DigitPairs kDigitPairs;

template <class Out>
inline __attribute__((always_inline)) void UniqueOrder::FillNumbered(std::uint64_t number, char* end, Out& out) const {
    for (const Run& run : runs_) {  // the lowest places first, from the end back
        std::uint32_t places = run.places;
        switch (run.kind) {
        case Kind::Letter:
            for (; places > 0; --places) *--end = static_cast<char>('a' + number % 26), number /= 26;
            break;
        case Kind::Hanzi:
            for (; places > 0; --places) {
                end -= Out::kHanziBytes;
                out.PutHanzi(end, static_cast<std::uint32_t>(number % kHanziCount));
                number /= kHanziCount;
            }
            break;
        case Kind::Digit:
            for (; places >= 2; places -= 2) {
                end -= 2;
                std::memcpy(end, kDigitPairs.bytes + 2 * (number % 100), 2);
                number /= 100;
            }
            if (places > 0) *--end = static_cast<char>('0' + number % 10), number /= 10;
            break;
        }
    }
}

template <class Out, class EndLine>
void UniqueOrder::WriteRun(std::uint64_t first, std::uint64_t count, Out& out, EndLine endLine) const {
    std::size_t numberedBytes = 0;
    if constexpr (TakesRoom<Out>::value) {
        for (const Run& run : runs_) numberedBytes += run.places * (run.kind == Kind::Hanzi ? Out::kHanziBytes : 1);
    }
    std::uint64_t numbers[kRunBatch];
    for (std::uint64_t done = 0; done < count;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kRunBatch, count - done));
        PermuteRun(first + done, n, numbers);
        if constexpr (TakesRoom<Out>::value) {
            const auto lines = [&](Out& to, bool drawn) {
                for (std::size_t k = 0; k < n; ++k) {
                    if (drawn) WriteDrawn(first + done + k, to);
                    FillNumbered(numbers[k], to.Take(numberedBytes) + numberedBytes, to);
                    endLine(to);
                }
            };
            if (firstCore_ > 0) {
                lines(out, true);
            } else if constexpr (std::is_trivially_copyable_v<Out>) {
                // Every character numbered, as in most formats: through a
                // copy of the sink of its own, so that where it writes stays
                // in a register instead of being read back after every byte
                // (a byte written through a char pointer could have changed it).
                Out local = out;
                lines(local, false);
                out = local;
            } else {
                lines(out, false);
            }
        } else {
            for (std::size_t k = 0; k < n; ++k) {
                WriteNumbered(first + done + k, numbers[k], out);
                endLine(out);
            }
        }
        done += n;
    }
}
