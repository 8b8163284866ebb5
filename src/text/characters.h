#pragma once
// What kind of character a code point is, for every rule that asks: the
// window's boxes, the tool's options and patterns, and messages.

#include <optional>

// A control character: general category Cc (U+0000..U+001F, U+007F..U+009F).
bool IsControlCharacter(char32_t codePoint);

// A character that ends a line, wherever the text comes from (a paste, a
// drop, an argument, a file): LF, CR, NEL (U+0085, the line end of EBCDIC
// text and of some editors), and Unicode's line and paragraph separators
// (U+2028, U+2029). CR LF is one break of two characters.
bool IsLineBreak(char32_t codePoint);

// The first character from `from` to `to` that is a control character or a
// line break; nothing where there is none.
std::optional<char32_t> FirstControlOrLineBreak(char32_t from, char32_t to);
