#pragma once
// Passwords under rules (cli/engine/password_rules.h): how many the rules
// allow, exactly, and one drawn from them with every one as likely as any
// other, whatever the rules favour by their shape.
//
// A password of a length the rules allow is drawn by trying: its characters
// each as likely as any other, again until it keeps the rules; where the
// rules keep few of the tries (a max-consecutive of 1 over two
// characters), it is drawn character by character with each choice weighed
// by how many passwords follow from it. Where the lengths vary, a length is
// chosen as often as the rules allow passwords of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/engine/big_count.h"
#include "cli/engine/encoding.h"
#include "cli/engine/password_rules.h"

// A source of random 32-bit words.
class RandomWords {
public:
    virtual std::uint32_t Next() = 0;

protected:
    ~RandomWords() = default;
};

class PasswordMaker {
public:
    // Nothing where counting them exactly would take more than a moment
    // (long passwords, many required sets and a max-consecutive at once).
    static std::optional<PasswordMaker> Make(const PasswordRules& rules, Encoding encoding);

    const BigCount& Count() const { return total_; }
    // log2 of Count(): the bits a password carries.
    double Entropy() const { return total_.IsZero() ? 0 : total_.Log2(); }
    // The most bytes one password takes in the encoding.
    std::size_t MostBytes() const { return rules_.maxLength * mostCharacterBytes_; }
    // Writes one password into `into` (room for MostBytes()); its length.
    // The rules must allow one at least. `Random` is a RandomWords; taken as
    // its own type, its words cost no call each.
    template <class Random>
    std::size_t Draw(Random& random, char* into) const;
    // Whether a password (its characters) keeps the rules.
    bool Keeps(const std::u32string& password) const;

private:
    PasswordMaker() = default;
    struct State {
        std::uint32_t mask;   // the required sets met so far
        std::uint32_t group;  // the last character's group; kNoGroup at the start
        std::uint32_t run;    // how many times it came in a row
    };
    static constexpr std::uint32_t kNoGroup = 0xFFFFFFFF;
    std::size_t StateIndex(const State& state) const;
    const BigCount& Completions(std::size_t left, const State& state) const;
    std::size_t DrawLength(RandomWords& random) const;
    // The alphabet's places of a password of `length`.
    template <class Random>
    bool TryAtRandom(Random& random, std::size_t length, std::uint32_t* places) const;
    // The same with `below()` giving each character's place.
    template <class Below>
    bool TryWith(Below below, std::size_t length, std::uint32_t* places) const;
    void DrawWeighed(RandomWords& random, std::size_t length, std::uint32_t* places) const;

    PasswordRules rules_;
    std::vector<char32_t> alphabet_;          // every character allowed, in order
    std::vector<std::array<char, 4>> bytes_;  // each in the encoding
    std::vector<std::uint8_t> byteCounts_;
    std::vector<std::uint32_t> groupOf_;        // each character's group
    std::vector<std::uint32_t> maskOf_;         // each character's required sets
    std::size_t longestRun_ = ~std::size_t{0};  // max-consecutive, or no limit
    std::vector<std::uint32_t> placeInGroup_;
    std::vector<std::vector<std::uint32_t>> groups_;  // characters alike: in the same required sets
    std::vector<std::uint32_t> groupMask_;
    std::uint32_t fullMask_ = 0;
    bool trackRuns_ = false;  // states tell apart the last character's group and run
    std::size_t runs_ = 1;    // the run lengths a state tells apart
    std::size_t mostCharacterBytes_ = 1;
    // completions_[k][state]: the ways to end a password from that state
    // with k characters left; the last state is the start.
    std::vector<std::vector<BigCount>> completions_;
    std::vector<BigCount> byLength_;  // passwords of each length
    std::vector<bool> byTrying_;      // of each length: drawn by trying
    BigCount total_;
};

// A number below `bound` (above 0), each as likely: Lemire's method.
template <class Random>
std::uint32_t WordBelow(Random& random, std::uint32_t bound) {
    std::uint64_t product = static_cast<std::uint64_t>(random.Next()) * bound;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < bound) {
        const std::uint32_t threshold = static_cast<std::uint32_t>(-bound) % bound;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(random.Next()) * bound;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<std::uint32_t>(product >> 32);
}

// A number below `bound` (1 to 256), each as likely, from the bytes of the
// random words: Lemire's method on 8 bits, a word giving four bytes.
template <class Random>
class ByteBelow {
public:
    ByteBelow(Random& random, std::uint32_t bound)
        : random_(random), bound_(bound), threshold_((256 - bound) % bound) {}
    std::uint32_t operator()() {
        for (;;) {
            if (!left_) {
                word_ = random_.Next();
                left_ = 4;
            }
            const std::uint32_t product = (word_ & 0xFF) * bound_;
            word_ >>= 8;
            --left_;
            if ((product & 0xFF) >= threshold_) return product >> 8;
        }
    }

private:
    Random& random_;
    std::uint32_t bound_, threshold_;
    std::uint32_t word_ = 0;
    unsigned left_ = 0;
};

template <class Random>
bool PasswordMaker::TryAtRandom(Random& random, std::size_t length, std::uint32_t* places) const {
    const auto size = static_cast<std::uint32_t>(alphabet_.size());
    // Alphabets of up to 256 characters, the usual, take a byte a character.
    if (size <= 256) {
        ByteBelow<Random> below(random, size);
        return TryWith(below, length, places);
    }
    return TryWith([&random, size] { return WordBelow(random, size); }, length, places);
}

template <class Below>
bool PasswordMaker::TryWith(Below below, std::size_t length, std::uint32_t* places) const {
    std::uint32_t mask = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t place = below();
        run = i > 0 && places[i - 1] == place ? run + 1 : 1;
        if (run > longestRun_) return false;
        mask |= maskOf_[place];
        places[i] = place;
    }
    return mask == fullMask_;
}

template <class Random>
std::size_t PasswordMaker::Draw(Random& random, char* into) const {
    const std::size_t length = DrawLength(random);
    std::uint32_t places[kLongestPassword];
    if (byTrying_[length]) {
        while (!TryAtRandom(random, length, places)) {
        }
    } else {
        DrawWeighed(random, length, places);
    }
    char* at = into;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t count = byteCounts_[places[i]];
        for (std::size_t k = 0; k < count; ++k) at[k] = bytes_[places[i]][k];
        at += count;
    }
    return static_cast<std::size_t>(at - into);
}
