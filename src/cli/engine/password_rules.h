#pragma once
// Password rules, in the syntax that web sites publish for password
// managers ("passwordrules"):
//   minlength: 12; maxlength: 20; required: lower; required: upper, digit;
//   allowed: [-_!]; max-consecutive: 2; excluded: look-alikes
// Properties are separated by ';', a property's classes by ','. A class is
// lower, upper, digit, special (the ASCII punctuation and the space),
// ascii-printable, unicode (every character that code page 936 writes and
// that shows), or a set of characters in brackets ("[-_!]"; a ']' goes
// first). Each `required` property is a set that every password takes one
// character of at least; `allowed` adds characters; without either, the
// characters are ascii-printable. `excluded` leaves characters out of every
// set, look-alikes being 0 O o 1 l I | 5 S 2 Z 8 B. Lengths count
// characters; without either, 16; with one, the other is the same.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A set of characters as ranges, in order, apart and not touching.
using CharacterRanges = std::vector<std::pair<char32_t, char32_t>>;

struct PasswordRules {
    std::size_t minLength = 16, maxLength = 16;
    std::vector<CharacterRanges> required;  // each: one character at least
    CharacterRanges allowed;                // every character that may appear
    std::optional<std::size_t> maxConsecutive;
};

// The rules that apply without --password-rules: 16 characters of letters
// and digits without look-alikes, one at least of each kind.
inline constexpr std::string_view kDefaultPasswordRules =
    "minlength: 16; maxlength: 16; required: lower; required: upper; required: digit; excluded: look-alikes";

// The longest password the rules may ask for.
inline constexpr std::size_t kLongestPassword = 1024;

enum class RulesError {
    Syntax,           // not "name: value", or an empty value
    UnknownName,      // a property this syntax does not have
    UnknownClass,     // a class name misspelt
    UnclosedSet,      // a '[' without its ']'
    BadCharacter,     // a control character, a line break, or one code page 936 cannot write
    BadNumber,        // not a whole number in range
    LengthsReversed,  // minlength above maxlength
};

struct RulesProblem {
    RulesError error;
    std::string what;  // the property, class or number as written
};

std::variant<PasswordRules, RulesProblem> ParsePasswordRules(std::string_view utf8);
