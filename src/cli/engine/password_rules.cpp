/*
 * Parses passwordrules text into PasswordRules. The text is split on ';' outside brackets into
 * "name: value" properties whose names ignore case. Length and max-consecutive values are parsed
 * as counts from 1 to kLongestPassword. Class lists are split on ',', and each item is read as a
 * bracketed set or a named class, then merged into sorted, non-touching ranges. Required sets also
 * count as allowed. Exclusions are subtracted from allowed and from each required set only after
 * every property has been read, so property order does not matter. The first problem found is
 * returned with the text that caused it.
 */
#include "cli/engine/password_rules.h"

#include <algorithm>
#include <cctype>

#include "text/cp936.h"

namespace {

// In order, apart and not touching.
CharacterRanges Normalized(CharacterRanges ranges) {
    // Sorts by start, then merges ranges that overlap or touch; for example, (a,c), (d,f), (x,z)
    // becomes (a,f), (x,z).
    std::sort(ranges.begin(), ranges.end());
    CharacterRanges merged;
    for (const auto& [from, to] : ranges) {
        if (!merged.empty() && from <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, to);
        } else {
            merged.emplace_back(from, to);
        }
    }
    return merged;
}

CharacterRanges Joined(CharacterRanges a, const CharacterRanges& b) {
    a.insert(a.end(), b.begin(), b.end());
    return Normalized(std::move(a));
}

// Both arguments must be in order and apart, because each range of `from` is trimmed by walking
// `taken` left to right. For example, (0x20,0x7E) without '0' and 'O' leaves (0x20,0x2F),
// (0x31,0x4E), (0x50,0x7E).
CharacterRanges Without(const CharacterRanges& from, const CharacterRanges& taken) {
    CharacterRanges left;
    for (auto [low, high] : from) {
        for (const auto& [out, outHigh] : taken) {
            if (outHigh < low || out > high) continue;
            // A gap before this excluded range survives as a piece of its own.
            if (out > low) left.emplace_back(low, out - 1);
            // If the excluded range reaches past the end, nothing of this range remains.
            if (outHigh >= high) {
                low = high + 1;
                break;
            }
            low = outHigh + 1;
        }
        if (low <= high) left.emplace_back(low, high);
    }
    return left;
}

// Every character that code page 936 writes and a reader can see.
const CharacterRanges& UnicodeClass() {
    // Built once, on first use; scanning upward means touching code points extend the last range,
    // so the result is already normalized.
    static const CharacterRanges ranges = [] {
        CharacterRanges found;
        for (char32_t c = 0x20; c <= 0xFFFF; ++c) {
            if (IsHiddenInMessages(c) || !CharacterInCp936(c)) continue;
            if (!found.empty() && found.back().second + 1 == c) {
                found.back().second = c;
            } else {
                found.emplace_back(c, c);
            }
        }
        return found;
    }();
    return ranges;
}

std::optional<CharacterRanges> NamedClass(const std::string& name) {
    if (name == "lower") return CharacterRanges{{U'a', U'z'}};
    if (name == "upper") return CharacterRanges{{U'A', U'Z'}};
    if (name == "digit") return CharacterRanges{{U'0', U'9'}};
    // These are the printable ASCII characters that are neither digits (0x30–0x39) nor letters
    // (0x41–0x5A, 0x61–0x7A), the space included.
    if (name == "special") return CharacterRanges{{0x20, 0x2F}, {0x3A, 0x40}, {0x5B, 0x60}, {0x7B, 0x7E}};
    if (name == "ascii-printable") return CharacterRanges{{0x20, 0x7E}};
    if (name == "unicode") return UnicodeClass();
    if (name == "look-alikes") {
        CharacterRanges ranges;
        // Normalizing sorts the characters and merges neighbours such as 0, 1 and 2 into a single
        // range.
        for (const char c : std::string_view("0Oo1lI|5S2Z8B")) ranges.emplace_back(c, c);
        return Normalized(ranges);
    }
    return std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The pieces of `text` between `separator`s that are not inside brackets.
std::optional<std::vector<std::string_view>> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    bool inSet = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (inSet) {
            // "[]...]": a ']' first in a set is one of its characters.
            if (text[i] == ']' && text[i - 1] != '[') inSet = false;
        } else if (text[i] == '[') {
            inSet = true;
        } else if (text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // A bracket left open anywhere means no split is trusted; callers report it as UnclosedSet.
    if (inSet) return std::nullopt;
    // The last piece is always pushed, so "a;b" gives two pieces and an empty text gives one empty
    // piece.
    pieces.push_back(text.substr(start));
    return pieces;
}

using ClassOrProblem = std::variant<CharacterRanges, RulesProblem>;

ClassOrProblem ParseSet(std::string_view item) {
    // The caller has ensured the item starts with '[' and ends with ']'; "[]" leaves nothing
    // inside and ends as a Syntax problem.
    std::string_view inside = item.substr(1, item.size() - 2);
    CharacterRanges ranges;
    while (!inside.empty()) {
        const auto character = ReadUtf8(inside);
        // A byte sequence ReadUtf8 cannot decode is reported with the whole bracketed item.
        if (!character) return RulesProblem{RulesError::BadCharacter, std::string(item)};
        const char32_t c = character->codePoint;
        // A rejected character is named through DescribeCharacter rather than shown raw.
        if (IsControlCharacter(c) || IsLineBreak(c) || !CharacterInCp936(c)) {
            return RulesProblem{RulesError::BadCharacter, DescribeCharacter(c)};
        }
        ranges.emplace_back(c, c);
        inside.remove_prefix(character->length);
    }
    if (ranges.empty()) return RulesProblem{RulesError::Syntax, std::string(item)};
    return Normalized(ranges);
}

// A property's value: its classes joined.
ClassOrProblem ParseClasses(std::string_view value) {
    const auto items = Split(value, ',');
    if (!items) return RulesProblem{RulesError::UnclosedSet, std::string(value)};
    CharacterRanges joined;
    for (std::string_view item : *items) {
        item = Trimmed(item);
        // An empty item, as in "lower,,digit" or a trailing comma, is an error, unlike an empty
        // property.
        if (item.empty()) return RulesProblem{RulesError::Syntax, std::string(value)};
        ClassOrProblem one;
        if (item.front() == '[') {
            if (item.size() < 2 || item.back() != ']') return RulesProblem{RulesError::UnclosedSet, std::string(item)};
            one = ParseSet(item);
        } else if (const auto named = NamedClass(Lower(item))) {
            one = *named;
        } else {
            return RulesProblem{RulesError::UnknownClass, std::string(item)};
        }
        if (const auto* problem = std::get_if<RulesProblem>(&one)) return *problem;
        joined = Joined(std::move(joined), std::get<CharacterRanges>(one));
    }
    return joined;
}

std::optional<std::size_t> ParseCount(std::string_view text, std::size_t least, std::size_t most) {
    text = Trimmed(text);
    // Nine digits at most keeps value × 10 + digit far below size_t's limit before the range
    // check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    // For example, "0" against a least of 1 gives nothing, which the caller reports as BadNumber.
    if (value < least || value > most) return std::nullopt;
    return value;
}

}  // namespace

std::variant<PasswordRules, RulesProblem> ParsePasswordRules(std::string_view utf8) {
    const auto properties = Split(utf8, ';');
    if (!properties) return RulesProblem{RulesError::UnclosedSet, std::string(utf8)};
    PasswordRules rules;
    std::optional<std::size_t> minLength, maxLength;
    CharacterRanges allowed, excluded;
    bool anyAllowed = false;
    for (std::string_view property : *properties) {
        property = Trimmed(property);
        if (property.empty()) continue;  // "a; b;" ends with an empty one
        const std::size_t colon = property.find(':');
        if (colon == std::string_view::npos) return RulesProblem{RulesError::Syntax, std::string(property)};
        // The name is trimmed and lowered, so "MinLength :" matches; its value keeps its case for
        // bracketed sets.
        const std::string name = Lower(Trimmed(property.substr(0, colon)));
        const std::string_view value = Trimmed(property.substr(colon + 1));
        if (value.empty()) return RulesProblem{RulesError::Syntax, std::string(property)};
        if (name == "minlength" || name == "maxlength" || name == "max-consecutive") {
            const auto count = ParseCount(value, 1, kLongestPassword);
            if (!count) return RulesProblem{RulesError::BadNumber, name + ": " + std::string(value)};
            (name == "minlength" ? minLength : name == "maxlength" ? maxLength : rules.maxConsecutive) = *count;
            continue;
        }
        if (name != "required" && name != "allowed" && name != "excluded") {
            return RulesProblem{RulesError::UnknownName, std::string(Trimmed(property.substr(0, colon)))};
        }
        ClassOrProblem classes = ParseClasses(value);
        if (const auto* problem = std::get_if<RulesProblem>(&classes)) return *problem;
        CharacterRanges& set = std::get<CharacterRanges>(classes);
        if (name == "required") {
            // The required set is stored before exclusions, which are subtracted later; if
            // exclusion empties it, no character meets that set.
            rules.required.push_back(set);
            allowed = Joined(std::move(allowed), set);
            anyAllowed = true;
        } else if (name == "allowed") {
            allowed = Joined(std::move(allowed), set);
            anyAllowed = true;
        } else {
            excluded = Joined(std::move(excluded), set);
        }
    }
    // Falls back to ascii-printable only when no required or allowed property appeared; "excluded:
    // look-alikes" alone leaves ascii-printable minus those 13 characters.
    if (!anyAllowed) allowed = *NamedClass("ascii-printable");
    rules.allowed = Without(allowed, excluded);
    for (CharacterRanges& set : rules.required) set = Without(set, excluded);
    // A missing length takes the other one, and 16 when both are missing; "minlength: 12" alone
    // gives 12 to 12.
    rules.minLength = minLength.value_or(maxLength.value_or(16));
    rules.maxLength = maxLength.value_or(minLength.value_or(16));
    // Each length is already in 1 to kLongestPassword, so only their order needs checking.
    if (rules.minLength > rules.maxLength) {
        return RulesProblem{RulesError::LengthsReversed,
                            std::to_string(rules.minLength) + " > " + std::to_string(rules.maxLength)};
    }
    return rules;
}
