// What the terminal's character set cannot hold, on every system: shown by
// its code. The conversions themselves are the system's
// (locale_text_unix.cpp, locale_text_win.cpp).

#include "cli/locale_text.h"

#include "text/cp936.h"

std::string Utf8ToLocale(std::string_view utf8) {
    if (auto whole = Utf8ToLocaleExactly(utf8)) return std::move(*whole);
    // Character by character, then: each that the set lacks as its code.
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = Utf8CharacterBytes(utf8.substr(at));
        const std::string_view character = utf8.substr(at, length);
        if (auto converted = Utf8ToLocaleExactly(character)) {
            out += *converted;
        } else if (const auto sequence = ReadUtf8(character)) {
            out += "<" + CharacterCode(sequence->codePoint) + ">";
        } else {
            out += '?';  // not UTF-8: messages are composed in it, so only a fault gets here
        }
        at += length;
    }
    return out;
}
