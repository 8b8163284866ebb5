#pragma once
// The account format shared by the window and the command-line tool: the
// check that rejects a blank format, and the line an account becomes.

#include <functional>
#include <string_view>

#include "text/text.h"

enum class FormatVerdict { Valid, Blank, Unreadable };

// What a blank format is told, in the window and by the command-line tool.
inline constexpr const char kBlankFormatMessage[] = "请正确设置账号格式！";

// Reads count box `box` (0 letters, 1 Chinese characters, 2 digits) afresh;
// false when it cannot be read.
using CountReader = std::function<bool(int box, Text& out)>;

// Blank exactly when each of the three counts is "" or "0", byte for byte;
// " 0", "00" or a full-width zero are not blank: they pass the check and count
// as 0. Tried as eight patterns in a fixed order, each reading the boxes from
// the left afresh and stopping at the first box that differs from it.
FormatVerdict CheckFormat(const CountReader& read);

// The account, then "@" and the domain when there is one, then CR LF.
Text AccountLine(const Text& account, const Text* domain);

inline constexpr std::string_view kDomainMark = "@";

// The same end of a line, for whatever the bytes go into (`out` takes
// Append(std::string_view)): the window's texts and the command-line tool's
// output buffer.
template <class Out>
void AppendLineEnd(Out& out, const std::string_view* domain) {
    if (domain) {
        out.Append(kDomainMark);
        out.Append(*domain);
    }
    out.Append(kLineEnd);
}

// How many bytes AppendLineEnd adds.
constexpr std::size_t LineEndBytes(const std::string_view* domain) {
    return (domain ? kDomainMark.size() + domain->size() : 0) + kLineEnd.size();
}
