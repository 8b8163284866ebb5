#pragma once
// The accounts of a format, each at most once, in an order that looks random:
// what `--unique` writes.
//
// The accounts of a shape (cli/account_shape.h) are numbered 0 .. N-1, N the
// product of the sizes of the classes at every drawn place (for the three
// counts 26^letters × 1849^hanzi × 10^digits): the number written in mixed
// radix, one place a character, the last character the lowest place,
// character v of its class (a letter 'a' + v, a Chinese character the GB2312
// pair 0xB0 + v / 43, 0xB0 + v % 43 as accounts/hanzi_range.h numbers them, a
// digit '0' + v, the v-th character of any other class); literals, and
// classes of one character, take no place. Account i of the list is number
// f(i), where f is a keyed bijection of [0, N): a balanced Feistel network of
// 6 rounds on the smallest even number of bits that holds N, walked again
// while it lands at N or beyond. So no account comes twice, memory does not
// grow, and the order is fixed by the key alone.
//
// A shape with one element of varying length numbers its accounts length by
// length, the shortest first; such a shape must have fewer than 2^64
// accounts. (Two elements of varying length could spell one account twice.)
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
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "accounts/hanzi_range.h"
#include "cli/engine/account_shape.h"

class UniqueOrder {
public:
    // The three counts, in code page 936.
    UniqueOrder(std::int32_t letters, std::int32_t hanzi, std::int32_t digits, std::uint64_t key);
    UniqueOrder(AccountShape shape, std::uint64_t key);
    // It points into its own shape: made in place, never copied.
    UniqueOrder(const UniqueOrder&) = delete;
    UniqueOrder& operator=(const UniqueOrder&) = delete;

    // How many accounts the shape has, when that fits in 64 bits; nothing
    // when it does not: then every i below 2^64 gives an account of its own
    // (for a shape of fixed length; one of varying length must fit).
    std::optional<std::uint64_t> Capacity() const { return capacity_; }
    // Whether the accounts' numbering fits the rules above: false for a
    // shape of varying length with 2^64 accounts or more.
    bool Numbered() const { return numbered_; }

    // Account i (below the capacity), character by character, in the
    // shape's encoding: `out` takes AppendByte(char) and Append(bytes).
    template <class Out>
    void Write(std::uint64_t i, Out& out) const;
    // Accounts first .. first + count - 1, each followed by `endLine(out)`:
    // the same bytes as Write one by one, made faster. Several accounts go
    // through the bijection side by side. A sink that hands out room,
    // `char* Take(bytes)`, has the numbered characters of a shape of fixed
    // length written straight into it, the digits two at a time.
    template <class Out, class EndLine>
    void WriteRun(std::uint64_t first, std::uint64_t count, Out& out, EndLine endLine) const;

    static std::uint64_t KeyFromSeed(std::uint32_t seed);
    static std::uint64_t KeyFromClock(std::uint64_t nanoseconds);

private:
    enum class Kind : std::uint8_t { Letter, Hanzi, Digit, Table, Literal };

    // A part of the account: a literal (or a class of one character), or a
    // class whose characters take places, `count` of them (for the element
    // of varying length, the least).
    struct Segment {
        Kind kind;
        std::uint32_t radix;  // 1 for a literal
        std::uint64_t count;
        std::uint64_t firstPlace;  // the place of its first character, counting every class place
        std::size_t element;       // in shape_
    };

    std::uint64_t Rounds(std::uint64_t x) const;  // the Feistel network once
    template <std::size_t kValues>
    void Rounds(std::uint64_t (&x)[kValues]) const;  // the same for several values side by side
    // How many accounts WriteRun takes through the bijection at a time, and
    // side by side.
    static constexpr std::size_t kRunBatch = 256, kRunSideBySide = 4;
    // The numbers of accounts first .. first + n - 1 (n <= kRunBatch) into
    // `into`.
    void PermuteRun(std::uint64_t first, std::size_t n, std::uint64_t* into) const;
    std::uint64_t Permute(std::uint64_t x) const;  // the bijection of [0, M)
    std::uint64_t Drawn(std::uint64_t i, std::uint64_t place) const;
    std::uint64_t TailOf(std::uint64_t i) const { return i < domain_ ? i : i % domain_; }

    template <class Out>
    void Put(const Segment& segment, std::uint32_t value, Out& out) const;
    // The drawn places of account i, and whatever comes before or between
    // them, in order.
    template <class Out>
    void WriteDrawn(std::uint64_t i, Out& out) const;
    // Account i from its number, in order; for the element of varying
    // length, `length` characters.
    template <class Out>
    void WriteNumbered(std::uint64_t i, std::uint64_t number, std::uint64_t length, Out& out) const;
    // The length of the varying element in the account of this number,
    // which becomes the number among the accounts of that length.
    std::uint64_t LengthOf(std::uint64_t& number) const;
    void NumberFixedShape();
    void NumberVaryingShape();
    // The numbered places of `number` (and what comes between and after
    // them) into the bytes that end at `end`: a shape of fixed length only.
    template <class Out>
    void FillNumbered(std::uint64_t number, char* end, Out& out) const;

    // What FillNumbered writes, the last first: places of one class, or a
    // literal's bytes.
    struct FillStep {
        Kind kind;
        std::uint32_t radix;
        std::uint32_t width;   // the bytes of one character
        std::uint64_t places;  // characters
        const char* table;     // the class's characters, or the literal, `width` bytes each
    };

    AccountShape shape_;
    std::vector<Segment> segments_;  // in the order of the account
    std::vector<FillStep> fillSteps_;
    std::size_t varying_ = ~std::size_t(0);  // the segment whose length varies
    std::uint64_t places_ = 0;               // class places (at the least length)
    std::uint64_t firstCore_ = 0;            // the first place that the bijection numbers
    std::size_t coreSegment_ = 0;            // the segment that holds it
    std::uint64_t domain_ = 1;               // M: how many tails the bijection numbers
    std::uint64_t otherAccounts_ = 1;        // varying: the accounts of the other places
    std::optional<std::uint64_t> capacity_;
    bool numbered_ = true;
    std::size_t numberedBytes_ = 0;  // what FillNumbered writes
    bool fillable_ = false;          // FillNumbered can write it
    int halfBits_;
    std::uint64_t halfMask_;
    std::uint64_t roundKeys_[6];
    std::uint64_t drawKey_;
};

// A round's function: the high bits of one multiplication, which every bit
// of its input reaches. (A Feistel network is a bijection whatever the round
// function is.)
template <std::size_t kValues>
inline __attribute__((always_inline)) void UniqueOrder::Rounds(std::uint64_t (&x)[kValues]) const {
    constexpr std::uint64_t kRoundMultiplier = 0xD6E8FEB86659FD93ull;
    const int shift = 64 - halfBits_;
    std::uint64_t left[kValues], right[kValues];
    for (std::size_t k = 0; k < kValues; ++k) left[k] = x[k] >> halfBits_, right[k] = x[k] & halfMask_;
    for (const std::uint64_t roundKey : roundKeys_) {
        for (std::size_t k = 0; k < kValues; ++k) {
            const std::uint64_t next = left[k] ^ (((right[k] ^ roundKey) * kRoundMultiplier) >> shift);
            left[k] = right[k];
            right[k] = next;
        }
    }
    for (std::size_t k = 0; k < kValues; ++k) x[k] = left[k] << halfBits_ | right[k];
}

inline std::uint64_t UniqueOrder::Rounds(std::uint64_t x) const {
    std::uint64_t values[1] = {x};
    Rounds(values);
    return values[0];
}

inline std::uint64_t UniqueOrder::Permute(std::uint64_t x) const {
    do x = Rounds(x);
    while (x >= domain_);  // permuted again until the value is below the domain (cycle walking)
    return x;
}

template <class Out>
void UniqueOrder::Put(const Segment& segment, std::uint32_t value, Out& out) const {
    switch (segment.kind) {
    case Kind::Letter: out.AppendByte(static_cast<char>('a' + value)); break;
    case Kind::Digit: out.AppendByte(static_cast<char>('0' + value)); break;
    case Kind::Hanzi:  // in the shape's encoding, as every class
    case Kind::Table: out.Append(shape_.elements[segment.element].Member(value)); break;
    case Kind::Literal: out.Append(shape_.elements[segment.element].Member(0)); break;
    }
}

template <class Out>
void UniqueOrder::WriteDrawn(std::uint64_t i, Out& out) const {
    // i = quotient × M + tail; only shapes beyond 64 bits have a quotient past 0.
    if (firstCore_ == 0) return;
    const std::uint64_t quotient = i < domain_ ? 0 : i / domain_;
    const std::uint64_t tail = TailOf(i);
    for (std::size_t s = 0; s <= coreSegment_; ++s) {
        const Segment& segment = segments_[s];
        if (segment.radix == 1) {
            for (std::uint64_t k = 0; k < segment.count; ++k) Put(segment, 0, out);
            continue;
        }
        const std::uint64_t end = std::min(segment.firstPlace + segment.count, firstCore_);
        for (std::uint64_t place = segment.firstPlace; place < end; ++place) {
            const bool lastDrawn = place + 1 == firstCore_;
            const std::uint64_t value = lastDrawn ? Drawn(tail, place) % segment.radix + quotient : Drawn(i, place);
            Put(segment, static_cast<std::uint32_t>(value % segment.radix), out);
        }
    }
}

template <class Out>
void UniqueOrder::WriteNumbered(std::uint64_t i, std::uint64_t number, std::uint64_t length, Out& out) const {
    WriteDrawn(i, out);
    const auto countOf = [&](std::size_t s) { return s == varying_ ? length : segments_[s].count; };
    // The numbered places come lowest first, so they are taken apart before
    // they are written: from the last segment back to the core.
    std::uint32_t values[64];
    std::size_t k = 0;
    for (std::size_t s = segments_.size(); s-- > coreSegment_;) {
        const Segment& segment = segments_[s];
        if (segment.radix == 1) continue;
        const std::uint64_t first = std::max(segment.firstPlace, firstCore_);
        for (std::uint64_t n = first; n < segment.firstPlace + countOf(s); ++n, ++k) {
            values[k] = static_cast<std::uint32_t>(number % segment.radix);
            number /= segment.radix;
        }
    }
    for (std::size_t s = coreSegment_; s < segments_.size(); ++s) {
        const Segment& segment = segments_[s];
        if (segment.radix == 1) {
            if (s != coreSegment_ || firstCore_ == 0) {
                for (std::uint64_t n = 0; n < countOf(s); ++n) Put(segment, 0, out);
            }
            continue;
        }
        const std::uint64_t first = std::max(segment.firstPlace, firstCore_);
        for (std::uint64_t n = first; n < segment.firstPlace + countOf(s); ++n) Put(segment, values[--k], out);
    }
}

template <class Out>
void UniqueOrder::Write(std::uint64_t i, Out& out) const {
    std::uint64_t number = Permute(TailOf(i));
    const std::uint64_t length = varying_ < segments_.size() ? LengthOf(number) : 0;
    WriteNumbered(i, number, length, out);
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

// `places` characters of `table` (`kWidth` bytes each, or `width` where
// kWidth is 0), the lowest place last, from `number` in base `kRadix` (or
// `radix` where kRadix is 0), written back from `end`; the new end.
template <std::uint32_t kWidth, std::uint32_t kRadix>
inline __attribute__((always_inline)) char* FillFromTable(char* end, const char* table, std::uint64_t& number,
                                                          std::uint64_t places, std::uint32_t width,
                                                          std::uint32_t radix) {
    const std::uint32_t w = kWidth ? kWidth : width;
    const std::uint32_t r = kRadix ? kRadix : radix;
    for (; places > 0; --places) {
        end -= w;
        std::memcpy(end, table + std::size_t(number % r) * w, kWidth ? kWidth : w);
        number /= r;
    }
    return end;
}

template <class Out>
inline __attribute__((always_inline)) void UniqueOrder::FillNumbered(std::uint64_t number, char* end, Out&) const {
    for (const FillStep& step : fillSteps_) {  // the last first, from the end back
        std::uint64_t places = step.places;
        switch (step.kind) {
        case Kind::Letter:
            for (; places > 0; --places) *--end = static_cast<char>('a' + number % 26), number /= 26;
            break;
        case Kind::Hanzi:  // two bytes in GBK, three in UTF-8
            end = step.width == 2 ? FillFromTable<2, kHanziCount>(end, step.table, number, places, 2, 0)
                                  : FillFromTable<3, kHanziCount>(end, step.table, number, places, 3, 0);
            break;
        case Kind::Table:
            end = step.width == 1 ? FillFromTable<1, 0>(end, step.table, number, places, 1, step.radix)
                                  : FillFromTable<0, 0>(end, step.table, number, places, step.width, step.radix);
            break;
        case Kind::Digit:
            for (; places >= 2; places -= 2) {
                end -= 2;
                std::memcpy(end, kDigitPairs.bytes + 2 * (number % 100), 2);
                number /= 100;
            }
            if (places > 0) *--end = static_cast<char>('0' + number % 10), number /= 10;
            break;
        case Kind::Literal:
            for (; places > 0; --places) {
                end -= step.width;
                std::memcpy(end, step.table, step.width);
            }
            break;
        }
    }
}

template <class Out, class EndLine>
void UniqueOrder::WriteRun(std::uint64_t first, std::uint64_t count, Out& out, EndLine endLine) const {
    std::uint64_t numbers[kRunBatch];
    for (std::uint64_t done = 0; done < count;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kRunBatch, count - done));
        PermuteRun(first + done, n, numbers);
        if constexpr (TakesRoom<Out>::value) {
            if (fillable_) {
                const auto lines = [&](Out& to, bool drawn) {
                    for (std::size_t k = 0; k < n; ++k) {
                        if (drawn) WriteDrawn(first + done + k, to);
                        FillNumbered(numbers[k], to.Take(numberedBytes_) + numberedBytes_, to);
                        endLine(to);
                    }
                };
                if (firstCore_ > 0) {
                    lines(out, true);
                } else if constexpr (std::is_trivially_copyable_v<Out>) {
                    // Every character numbered, as in most shapes: through a
                    // copy of the sink of its own, so that where it writes
                    // stays in a register instead of being read back after
                    // every byte (a byte written through a char pointer could
                    // have changed it).
                    Out local = out;
                    lines(local, false);
                    out = local;
                } else {
                    lines(out, false);
                }
                done += n;
                continue;
            }
        }
        for (std::size_t k = 0; k < n; ++k) {
            std::uint64_t number = numbers[k];
            const std::uint64_t length = varying_ < segments_.size() ? LengthOf(number) : 0;
            WriteNumbered(first + done + k, number, length, out);
            endLine(out);
        }
        done += n;
    }
}
