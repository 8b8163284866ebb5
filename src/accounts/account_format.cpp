/*
 * Decides whether the three count boxes make a blank format, and builds the line for an account.
 * CheckFormat reads only through the caller's CountReader, so a box may be read several times in
 * one check. AccountLine sizes its builder with LineEndBytes before AppendLineEnd writes the end
 * of the line.
 */
#include "accounts/account_format.h"

#include <array>

namespace {

enum Pattern : bool { kEmpty = false, kZero = true };

// The rows are all eight combinations of "" and "0" over the three boxes, so their order changes
// only how many reads happen.
constexpr std::array<std::array<Pattern, 3>, 8> kBlankPatterns{{
    {kEmpty, kEmpty, kEmpty},
    {kEmpty, kZero, kZero},
    {kEmpty, kZero, kEmpty},
    {kEmpty, kEmpty, kZero},
    {kZero, kZero, kZero},
    {kZero, kEmpty, kEmpty},
    {kZero, kEmpty, kZero},
    {kZero, kZero, kEmpty},
}};

}  // namespace

FormatVerdict CheckFormat(const CountReader& read) {
    static const Text empty;
    static const Text zero = Text::FromBytes("0");
    for (const auto& pattern : kBlankPatterns) {
        bool matches = true;
        for (int box = 0; box < 3 && matches; ++box) {
            Text count;
            // A failed read in any box ends the whole check as Unreadable, even partway through a
            // pattern.
            if (!read(box, count)) return FormatVerdict::Unreadable;
            matches = CompareText(count, pattern[box] == kZero ? zero : empty) == 0;
        }
        if (matches) return FormatVerdict::Blank;
    }
    return FormatVerdict::Valid;
}

Text AccountLine(const Text& account, const Text* domain) {
    const std::string_view domainBytes = domain ? domain->view() : std::string_view();
    const std::string_view* end = domain ? &domainBytes : nullptr;
    TextBuilder line(account.size() + LineEndBytes(end));
    line.Append(account.view());
    AppendLineEnd(line, end);
    return line.Finish();
}
