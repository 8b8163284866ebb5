#pragma once
// Windows speaks UTF-16 in its wide ("W") calls; the program keeps text in
// UTF-8. Text that is not valid UTF-8 converts to nothing, never to a guess.

#include <optional>
#include <string>
#include <string_view>

std::optional<std::wstring> WideFromUtf8(std::string_view utf8);
// Unpaired surrogates (which a Windows file name may hold) become U+FFFD.
std::string Utf8FromWide(std::wstring_view wide);
