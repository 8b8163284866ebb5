/*
 * Builds the message for a --pattern the engine rejected, or for a pattern character GBK has no
 * code for. Position and character come from the engine's report; the character is given both
 * described by DescribeCharacter and as itself through Shown, which makes anything that would act
 * on the terminal visible. Each message begins the same way, naming --pattern and the character's
 * position.
 */
#include "cli/pattern_messages.h"

#include "cli/messages.h"
#include "cli/translation.h"
#include "text/cp936.h"

namespace {

// One character as a message shows it: itself, or its code where it would
// act on the terminal.
std::string Shown(char32_t c) {
    // The character is put into UTF-8 first, since ShowableInMessages works on UTF-8 text.
    std::string utf8;
    AppendUtf8(utf8, c);
    return ShowableInMessages(utf8);
}

}  // namespace

std::string DescribePatternProblem(const PatternProblem& problem) {
    // Both forms are made for every error, even those whose message uses neither.
    const std::string character = DescribeCharacter(problem.character);
    const std::string shown = Shown(problem.character);
    std::string what;
    switch (problem.error) {
    case PatternError::Empty: what = _("the pattern is empty"); break;
    case PatternError::NotUtf8: what = _("it is not UTF-8"); break;
    case PatternError::ControlCharacter:
        what = Format(_("%s is a control character, which no account may hold"), character.c_str());
        break;
    case PatternError::UnknownEscape:
        // The backslash is doubled only in the C++ literal; the user sees one, as in \q.
        what = Format(_("\\%s means nothing; a backslash goes before d, h or one of []{}?\\()|*+.^$-"), shown.c_str());
        break;
    case PatternError::TrailingBackslash: what = _("the pattern ends in a backslash"); break;
    case PatternError::Unsupported:
        what = Format(_("'%s' is not supported here (groups, alternation, * + . ^ $ and negated classes are not); "
                        "write \\%s for the character itself"),
                      shown.c_str(), shown.c_str());
        break;
    case PatternError::UnclosedClass: what = _("the class that starts here has no ]"); break;
    case PatternError::EmptyClass: what = _("the class that starts here is empty"); break;
    case PatternError::ReversedRange: what = _("the range that starts here goes backwards"); break;
    case PatternError::RangeWithClass:
        what =
            _("a range cannot start or end with \\d or \\h; for the character - itself write \\- or put it "
              "first or last in the class");
        break;
    case PatternError::UnclosedCount: what = _("the count that starts here has no }"); break;
    case PatternError::BadCount:
        what =
            Format(_("a count is {n} or {m,n}, of whole numbers from 0 to %s"), std::to_string(kLargestCount).c_str());
        break;
    case PatternError::ReversedCount: what = _("the count that starts here is {m,n} with m more than n"); break;
    case PatternError::NothingToRepeat:
        what = _("a count ({n}, {m,n} or ?) comes once, right after a character or a class");
        break;
    case PatternError::TooLong:
        // The cast makes the value match %llu, whatever the constant's own type.
        what = Format(_("from here on an account would have more than %llu characters"),
                      static_cast<unsigned long long>(kMostAccountCharacters));
        break;
    }
    return Format(_("invalid pattern for --pattern at character %zu: %s"), problem.position, what.c_str());
}

std::string DescribeUnwritable(const UnwritableCharacter& unwritable) {
    // UTF-8 can hold any character, so --encoding utf-8 lifts the GBK limit.
    return Format(_("invalid pattern for --pattern at character %zu: %s has no code in GBK; use --encoding utf-8"),
                  unwritable.position, DescribeCharacter(unwritable.character).c_str());
}
