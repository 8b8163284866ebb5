#pragma once
// The shape of an account, written as a pattern in the spirit of regular
// expressions (--pattern), and the three counts as one such pattern.
//
//   x           a literal character (any that is not one of []{}?\ and is
//               no control character); \x for one of those
//   [...]       one character of a class: single characters and ranges
//               (a-z, 张-章), \d and \h among them; each character counts
//               once, and they are numbered in the order of their code points
//   \d          one digit 0-9
//   \h          one Chinese character of the 1849 the window draws from, in
//               the order of their two bytes, drawn as the window draws them
//   {n} {m,n} ? how many times the character or class before comes: n, m to
//               n (at most kLargestCount), or none or one
//
// Groups, alternation and the other characters a regular expression gives a
// meaning to ( ( ) | * + . ^ $ ) are refused rather than taken as themselves,
// so that nobody gets other accounts than the pattern seems to say: \( is the
// character itself. The three counts L, H and D are the pattern
// [a-z]{L}\h{H}\d{D}.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "text/number.h"

// The characters a class element is drawn from, numbered from 0. Copies
// share one table: a class written many times costs its memory once.
class CharacterClass {
public:
    using RangeList = std::vector<std::pair<char32_t, char32_t>>;

    // The window's 1849 Chinese characters, in the order of their bytes.
    static CharacterClass WindowHanzi();
    // The characters of `ranges` (inclusive), each once, in code point order.
    static CharacterClass Of(RangeList ranges);

    std::uint32_t Size() const { return table_ ? table_->size : 0; }
    char32_t Member(std::uint32_t number) const;
    bool IsWindowHanzi() const { return table_ && table_->windowHanzi; }
    // The contiguous ranges of code points, in numbering order (for \h, the
    // characters one by one).
    const RangeList& Ranges() const;
    // Copies of one class share this; two classes made apart may not.
    const void* Identity() const { return table_.get(); }

private:
    struct Table {
        RangeList ranges;
        std::vector<std::uint32_t> before;  // members before each range
        std::uint32_t size = 0;
        bool windowHanzi = false;
    };
    std::shared_ptr<const Table> table_;
};

// A character or a range written inside a class, and where: for naming the
// very character a message is about.
struct WrittenRange {
    char32_t from, to;
    std::size_t position;  // in characters from 1
};

struct PatternElement {
    bool isClass = false;
    char32_t literal = 0;  // when not a class
    CharacterClass characters;
    std::vector<WrittenRange> written;  // a class's characters and ranges as written (not \d or \h)
    std::uint32_t least = 1, most = 1;  // how many times it comes
    std::size_t position = 1;           // where it starts in the pattern, in characters from 1
    bool Varies() const { return least != most; }
    // Where the character `c` of this element is written: the character or
    // range that holds it, or the element's own start.
    std::size_t PositionOf(char32_t c) const;
};

struct Pattern {
    std::vector<PatternElement> elements;

    // [a-z]{letters}\h{hanzi}\d{digits}: the window's format.
    static Pattern FromCounts(std::int32_t letters, std::int32_t hanzi, std::int32_t digits);
    // The most characters an account has.
    std::uint64_t MostCharacters() const;
    // How many elements vary in length.
    std::size_t VaryingElements() const;
};

// The most characters an account may have: what the three counts allow.
inline constexpr std::uint64_t kMostAccountCharacters = 3ull * kLargestCount;

enum class PatternError {
    Empty,
    NotUtf8,
    ControlCharacter,  // a control character, literal or in a class
    UnknownEscape,     // \ and a character that has no meaning after it
    TrailingBackslash,
    Unsupported,  // ( ) | * + . ^ $ as themselves, unescaped
    UnclosedClass,
    EmptyClass,
    ReversedRange,
    RangeWithClass,  // a range from or to \d or \h
    UnclosedCount,
    BadCount,  // not n or m,n of whole numbers up to kLargestCount
    ReversedCount,
    NothingToRepeat,  // a quantifier at the start, or after another
    TooLong,          // more characters than kMostAccountCharacters
};

struct PatternProblem {
    PatternError error;
    std::size_t position;  // in characters from 1
    char32_t character;    // the character concerned, where there is one
};

std::variant<Pattern, PatternProblem> ParsePattern(std::string_view utf8);
