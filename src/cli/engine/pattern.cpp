/*
 * Turns a UTF-8 pattern into a list of elements, each a literal or a character class with a least
 * and most count, or into the first problem found, with its position in characters. ParsePattern
 * decodes the text to code points, then Parser::Run reads them once from left to right: '[' goes
 * to Class, which reads each member through ClassCharacter, while '?' and '{' go to Quantifier,
 * which changes the element pushed just before. Classes are interned by the ranges they were
 * written with, so a class written twice shares one table. CharacterClass::Of sorts, merges and
 * numbers its ranges so that Member can map a number back to a code point; WindowHanzi keeps byte
 * order instead.
 */
#include "cli/engine/pattern.h"

#include <algorithm>
#include <map>
#include <string>

#include "accounts/hanzi_range.h"
#include "text/cp936.h"

namespace {

// What a pattern cannot hold: a control character or a line break.
bool IsControl(char32_t c) { return IsControlCharacter(c) || IsLineBreak(c); }
// What stands for itself only after a backslash.
bool IsMeta(char32_t c) { return std::u32string_view(U"[]{}?\\()|*+.^$-").find(c) != std::u32string_view::npos; }
// '[', '{', '?' and '\' are absent because Run handles them first, and '-' is absent because a
// bare '-' outside a class is a plain literal; a lone ']' or '}' is refused.
bool IsUnsupported(char32_t c) { return std::u32string_view(U"()|*+.^$]}").find(c) != std::u32string_view::npos; }

struct Parser {
    std::u32string text;
    std::size_t at = 0;
    Pattern pattern;
    bool lastQuantified = true;  // nothing to repeat at the start
    // The classes made so far, by what they were made of: a class written
    // again is the same class, its table shared.
    std::map<CharacterClass::RangeList, CharacterClass> classes;

    // The key is the range list before Of sorts it, so "[0-9]", "[\d]" and \d outside a class
    // share one table, while "[a-cd-f]" and "[a-f]" each get a table of their own.
    CharacterClass Intern(CharacterClass::RangeList ranges) {
        const auto found = classes.find(ranges);
        if (found != classes.end()) return found->second;
        CharacterClass made = CharacterClass::Of(ranges);
        classes.emplace(std::move(ranges), made);
        return made;
    }

    // Converts a 0-based index to a 1-based position. The character is NUL when the index is past
    // the end, as for an empty pattern.
    PatternProblem Problem(PatternError error, std::size_t index) const {
        return {error, index + 1, index < text.size() ? text[index] : U'\0'};
    }

    using Ranges = std::vector<std::pair<char32_t, char32_t>>;

    // One character of the class opened at `open`, escaped or not, read into
    // `c`: true. False with `problem` set, or for \d and \h, whose ranges
    // it adds to `ranges` itself.
    bool ClassCharacter(std::size_t open, Ranges& ranges, char32_t& c, std::optional<PatternProblem>& problem);
    // Whether a '-' at `at` would make a range: not when it ends the class.
    bool RangeDash() const { return at + 1 < text.size() && text[at] == U'-' && text[at + 1] != U']'; }
    std::optional<PatternProblem> Class(PatternElement& element);
    std::optional<PatternProblem> Quantifier();
    std::optional<PatternProblem> Run();
};

// One single-character range for each of the kHanziCount characters, in the order of v, which is
// byte order rather than code point order. Each CP936 byte pair is decoded through UTF-8, and the
// list is built once.
const CharacterClass::RangeList& HanziRanges() {
    static const CharacterClass::RangeList ranges = [] {
        CharacterClass::RangeList made;
        for (unsigned v = 0; v < kHanziCount; ++v) {
            const char pair[2] = {static_cast<char>(HanziLead(v)), static_cast<char>(HanziTrail(v))};
            const std::string utf8 = Cp936ToUtf8(std::string_view(pair, 2));
            const char32_t c = ReadUtf8(utf8)->codePoint;
            made.emplace_back(c, c);
        }
        return made;
    }();
    return ranges;
}

bool Parser::ClassCharacter(std::size_t open, Ranges& ranges, char32_t& c, std::optional<PatternProblem>& problem) {
    if (text[at] != U'\\') {
        c = text[at];
        if (IsControl(c)) problem = Problem(PatternError::ControlCharacter, at);
        ++at;
        return !problem;
    }
    // A backslash as the last character means the class can never close, so the problem is
    // reported at its '['.
    if (at + 1 >= text.size()) {
        problem = Problem(PatternError::UnclosedClass, open);
        return false;
    }
    const char32_t escaped = text[at + 1];
    if (escaped == U'd') {
        ranges.emplace_back(U'0', U'9');
    } else if (escaped == U'h') {
        ranges.insert(ranges.end(), HanziRanges().begin(), HanziRanges().end());
    } else if (IsMeta(escaped)) {
        c = escaped;
        at += 2;
        return true;
    } else {
        problem = Problem(PatternError::UnknownEscape, at + 1);
    }
    // Both \d and \h, as well as an unknown escape, consume two characters and return false. Only
    // the unknown escape also sets `problem`.
    at += 2;
    return false;
}

std::optional<PatternProblem> Parser::Class(PatternElement& element) {
    const std::size_t open = at++;
    Ranges ranges;
    // A '^' only directly after '[' is refused as a negated class; in "[a^]" it is an ordinary
    // member.
    if (at < text.size() && text[at] == U'^') return Problem(PatternError::Unsupported, at);
    while (at < text.size() && text[at] != U']') {
        const std::size_t start = at;
        char32_t from = 0;
        std::optional<PatternProblem> problem;
        if (!ClassCharacter(open, ranges, from, problem)) {
            if (problem) return problem;
            // \d or \h: a range from it means nothing.
            if (RangeDash()) return Problem(PatternError::RangeWithClass, start);
            continue;
        }
        // "a-z": a range, unless the '-' ends the class.
        if (RangeDash()) {
            // Skips the '-'.
            ++at;
            char32_t to = 0;
            if (!ClassCharacter(open, ranges, to, problem)) {
                if (problem) return problem;
                return Problem(PatternError::RangeWithClass, start);  // a range up to \d or \h
            }
            // For example, "[z-a]" is refused here.
            if (to < from) return Problem(PatternError::ReversedRange, start);
            // A range can hold control characters that are not written in it. The position
            // reported is that of the range's first character.
            if (const std::optional<char32_t> control = FirstControlOrLineBreak(from, to))
                return PatternProblem{PatternError::ControlCharacter, start + 1, *control};
            ranges.emplace_back(from, to);
            // The written ranges let PositionOf point a later message at the very character or
            // range that holds a code point.
            element.written.push_back({from, to, start + 1});
        } else {
            ranges.emplace_back(from, from);
            element.written.push_back({from, from, start + 1});
        }
    }
    if (at >= text.size()) return Problem(PatternError::UnclosedClass, open);
    ++at;  // ']'
    // "[]" ends the loop at once with no ranges; in "[]]" the first ']' closes the class, which is
    // therefore empty.
    if (ranges.empty()) return Problem(PatternError::EmptyClass, open);
    element.isClass = true;
    element.characters = Intern(std::move(ranges));
    return std::nullopt;
}

std::optional<PatternProblem> Parser::Quantifier() {
    const std::size_t start = at;
    if (lastQuantified) return Problem(PatternError::NothingToRepeat, start);
    PatternElement& element = pattern.elements.back();
    lastQuantified = true;
    if (text[at] == U'?') {
        ++at;
        element.least = 0;
        element.most = 1;
        return std::nullopt;
    }
    // Any later '}' closes the count. "a{2" has none, so it is reported at the '{'.
    const std::size_t close = text.find(U'}', at);
    if (close == std::u32string::npos) return Problem(PatternError::UnclosedCount, start);
    const std::u32string_view inside = std::u32string_view(text).substr(at + 1, close - at - 1);
    at = close + 1;
    // Empty text or a non-digit gives nothing. The bound is checked after every digit, so the
    // 64-bit value stays far below overflow: "{,3}", "{2,}" and "{ 2}" all end as BadCount.
    const auto number = [](std::u32string_view digits) -> std::optional<std::uint32_t> {
        if (digits.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (const char32_t c : digits) {
            if (c < U'0' || c > U'9') return std::nullopt;
            value = value * 10 + (c - U'0');
            if (value > static_cast<std::uint64_t>(kLargestCount)) return std::nullopt;
        }
        return static_cast<std::uint32_t>(value);
    };
    const std::size_t comma = inside.find(U',');
    const auto least = number(inside.substr(0, comma));
    // Without a comma, substr(0, npos) takes the whole inside, so "{3}" gives least = most = 3.
    const auto most = comma == std::u32string_view::npos ? least : number(inside.substr(comma + 1));
    if (!least || !most) return Problem(PatternError::BadCount, start);
    if (*least > *most) return Problem(PatternError::ReversedCount, start);
    element.least = *least;
    element.most = *most;
    return std::nullopt;
}

std::optional<PatternProblem> Parser::Run() {
    if (text.empty()) return Problem(PatternError::Empty, 0);
    while (at < text.size()) {
        const char32_t c = text[at];
        // Quantifiers are checked first, so a '?' or '{' is never read as a literal.
        if (c == U'?' || c == U'{') {
            if (const auto problem = Quantifier()) return problem;
            continue;
        }
        PatternElement element;
        element.position = at + 1;
        if (c == U'[') {
            if (const auto problem = Class(element)) return problem;
        } else if (c == U'\\') {
            if (at + 1 >= text.size()) return Problem(PatternError::TrailingBackslash, at);
            const char32_t escaped = text[at + 1];
            if (escaped == U'd') {
                element.isClass = true;
                element.characters = Intern({{U'0', U'9'}});
            } else if (escaped == U'h') {
                element.isClass = true;
                // Outside brackets \h keeps the window's byte-order numbering and flag. Inside
                // brackets its ranges go through Of, which renumbers them in code point order.
                element.characters = CharacterClass::WindowHanzi();
            } else if (IsMeta(escaped)) {
                element.literal = escaped;
            } else {
                return Problem(PatternError::UnknownEscape, at + 1);
            }
            at += 2;
        } else if (IsUnsupported(c)) {
            return Problem(PatternError::Unsupported, at);
        } else if (IsControl(c)) {
            return Problem(PatternError::ControlCharacter, at);
        } else {
            element.literal = c;
            ++at;
        }
        pattern.elements.push_back(std::move(element));
        lastQuantified = false;
    }
    // The total of the most counts is checked after each element, so the element that first
    // crosses the limit is the one reported. Subtracting 1 undoes the +1 that Problem adds.
    std::uint64_t characters = 0;
    for (const PatternElement& element : pattern.elements) {
        characters += element.most;
        if (characters > kMostAccountCharacters) return Problem(PatternError::TooLong, element.position - 1);
    }
    return std::nullopt;
}

}  // namespace

CharacterClass CharacterClass::WindowHanzi() {
    // Each range holds one character, so the members before range v number exactly v, and
    // Member(v) returns the v-th character in byte order.
    static const CharacterClass hanzi = [] {
        auto table = std::make_shared<Table>();
        table->ranges = HanziRanges();
        for (std::uint32_t v = 0; v < kHanziCount; ++v) table->before.push_back(v);
        table->size = kHanziCount;
        table->windowHanzi = true;
        CharacterClass c;
        c.table_ = std::move(table);
        return c;
    }();
    return hanzi;
}

const CharacterClass::RangeList& CharacterClass::Ranges() const {
    static const RangeList none;
    // A default-made class has no table and reads as having no ranges.
    return table_ ? table_->ranges : none;
}

CharacterClass CharacterClass::Of(RangeList ranges) {
    // Sorted and merged, each character once; no surrogates, which are no
    // characters.
    RangeList split;
    // A range that overlaps the surrogates is cut around them: [0xD000, 0xE100] becomes [0xD000,
    // 0xD7FF] and [0xE000, 0xE100]. A range lying wholly inside them is dropped.
    for (const auto& [from, to] : ranges) {
        if (to < 0xD800 || from > 0xDFFF) {
            split.emplace_back(from, to);
            continue;
        }
        if (from < 0xD800) split.emplace_back(from, 0xD7FF);
        if (to > 0xDFFF) split.emplace_back(0xE000, to);
    }
    std::sort(split.begin(), split.end());
    auto table = std::make_shared<Table>();
    for (const auto& [from, to] : split) {
        // Overlapping and adjacent ranges merge: a-c and d-f touch, since 'd' = 'c' + 1, and
        // become a-f, so every character is counted once.
        if (!table->ranges.empty() && from <= table->ranges.back().second + 1) {
            table->ranges.back().second = std::max(table->ranges.back().second, to);
        } else {
            table->ranges.emplace_back(from, to);
        }
    }
    // `before` holds a prefix count of members. For a-c and x-z it is {0, 3}, and size becomes 6.
    for (const auto& [from, to] : table->ranges) {
        table->before.push_back(table->size);
        table->size += to - from + 1;
    }
    CharacterClass c;
    c.table_ = std::move(table);
    return c;
}

char32_t CharacterClass::Member(std::uint32_t number) const {
    const std::vector<std::uint32_t>& before = table_->before;
    // Finds the last range whose `before` is not above `number`. With before {0, 3}, Member(4)
    // finds range 1, giving 'x' + (4 - 3) = 'y'. The number must be below Size().
    const auto range = std::upper_bound(before.begin(), before.end(), number) - 1;
    const std::size_t k = static_cast<std::size_t>(range - before.begin());
    return table_->ranges[k].first + (number - *range);
}

std::size_t PatternElement::PositionOf(char32_t c) const {
    // The first written character or range that holds c is the one named. A character that came
    // only through \d or \h falls back to the element's own start.
    for (const WrittenRange& range : written) {
        if (c >= range.from && c <= range.to) return range.position;
    }
    return position;
}

Pattern Pattern::FromCounts(std::int32_t letters, std::int32_t hanzi, std::int32_t digits) {
    // A negative count becomes 0. The element is still pushed, with least = most = 0.
    const auto count = [](std::int32_t n) { return static_cast<std::uint32_t>(n > 0 ? n : 0); };
    Pattern pattern;
    PatternElement element;
    element.isClass = true;
    element.characters = CharacterClass::Of({{U'a', U'z'}});
    element.least = element.most = count(letters);
    pattern.elements.push_back(element);
    // One element is reused for all three. isClass and position stay as they were first set.
    element.characters = CharacterClass::WindowHanzi();
    element.least = element.most = count(hanzi);
    pattern.elements.push_back(element);
    element.characters = CharacterClass::Of({{U'0', U'9'}});
    element.least = element.most = count(digits);
    pattern.elements.push_back(element);
    return pattern;
}

std::uint64_t Pattern::MostCharacters() const {
    std::uint64_t characters = 0;
    for (const PatternElement& element : elements) characters += element.most;
    return characters;
}

std::size_t Pattern::VaryingElements() const {
    return static_cast<std::size_t>(
        std::count_if(elements.begin(), elements.end(), [](const PatternElement& e) { return e.Varies(); }));
}

std::variant<Pattern, PatternProblem> ParsePattern(std::string_view utf8) {
    Parser parser;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto sequence = ReadUtf8(utf8.substr(at));
        // The position is the number of characters decoded before the bad sequence, plus 1.
        if (!sequence) return PatternProblem{PatternError::NotUtf8, parser.text.size() + 1, 0};
        parser.text += sequence->codePoint;
        at += sequence->length;
    }
    if (const auto problem = parser.Run()) return *problem;
    return std::move(parser.pattern);
}
