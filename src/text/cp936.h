#pragma once
// Code page 936 (GBK) against the UTF-16 strings that the toolkit holds, and
// against UTF-8.
//
// The code page is the one Windows writes, compiled in (text/cp936_table.h),
// its private-use codes included: nothing at run time can take it away.
//
// Nothing typed is ever lost in a conversion. A character that code page 936
// has no code for is not replaced by "?" or dropped: it is held in the Text
// as a four-byte sequence lead, digit, lead, digit (0x81..0xFE, 0x30..0x39,
// 0x81..0xFE, 0x30..0x39) whose value is its code point. Code page 936 never
// uses a digit as a trail byte, so such a sequence cannot be read as two of its
// characters; decoding gives the character back, and FindUnsavable finds it
// before it could reach a file. U+0000 is held the same way, so a Text never
// holds a zero byte.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "text/characters.h"
#include "text/text.h"

Text EncodeCp936(std::u16string_view text);
// The same, added at the end of `out`.
void AppendCp936(TextBuilder& out, std::u16string_view text);

// Decodes into `out`, which must have room for bytes.size() units (no
// sequence yields more units than it has bytes); returns the units written.
// A byte that starts no valid sequence becomes U+FFFD.
std::size_t DecodeCp936(std::string_view bytes, char16_t* out);
std::u16string DecodeCp936(std::string_view bytes);

struct UnsavableCharacter {
    std::size_t line;  // counted from 1
    char32_t codePoint;
};
// The first character held in the four-byte form, which a code page 936 file
// cannot hold, with the line it stands on.
std::optional<UnsavableCharacter> FindUnsavable(std::string_view bytes);

// Strict UTF-8: nothing when the bytes are not well-formed (a stray or
// missing continuation byte, an overlong form, an encoded surrogate, anything
// past U+10FFFF, the bytes C0, C1 and F5 to FF).
std::optional<Text> TextFromUtf8Strict(std::string_view utf8);
// The program's own texts: its literals and the messages it composes, UTF-8
// by construction. Should a malformed sequence ever slip in (a system message
// in another encoding), it shows as U+FFFD.
Text TextFromUtf8Lossy(std::string_view utf8);

std::string Cp936ToUtf8(std::string_view bytes);

// The code point of the well-formed UTF-8 sequence at the start of `utf8`
// (which must not be empty), and its length; nothing when it is malformed.
struct Utf8Sequence {
    char32_t codePoint;
    std::size_t length;
};
std::optional<Utf8Sequence> ReadUtf8(std::string_view utf8);
// A code point in UTF-8 at the end of `out` (a surrogate as U+FFFD).
void AppendUtf8(std::string& out, char32_t c);
// The bytes of one character in code page 936; nothing when it has none.
std::optional<std::string> CharacterInCp936(char32_t c);
// "U+00E4": a character's code as messages give it.
std::string CharacterCode(char32_t codePoint);
// Characters that a message must never show as they are: the control
// characters (general category Cc), which would act on the terminal, and
// every character that shows as nothing or as a mere blank (format
// characters such as U+FEFF and U+200B, the bidirectional ones that would
// turn the message around, the line and paragraph separators, spaces other
// than U+0020, private use), which the reader could not tell apart.
bool IsHiddenInMessages(char32_t codePoint);
// "“ä”(U+00E4)": the character itself in UTF-8 and its code, for messages;
// just "U+202E" for a character that IsHiddenInMessages.
std::string DescribeCharacter(char32_t codePoint);
// UTF-8 text for a message: each character that IsHiddenInMessages as
// "<U+202E>", and each byte that is not UTF-8 as "<\xFF>"; the rest as it is.
std::string ShowableInMessages(std::string_view utf8);
// The same for bytes in code page 936, as a file holds them: each of its
// characters (0x80 is the euro sign) shown as above, each byte that starts
// none as "<\x81>"; the four-byte form of a character the code page lacks
// is no character of a file, and shows as its bytes.
std::string ShowableCp936(std::string_view bytes);

// How many bytes the character at the start of `bytes` (not empty) takes:
// in code page 936, 1 or 2 (1 for a byte that starts no character); in
// UTF-8, its sequence's length (1 for a byte that starts none).
std::size_t Cp936CharacterBytes(std::string_view bytes);
std::size_t Utf8CharacterBytes(std::string_view bytes);
// UTF-8's continuation bytes (10xxxxxx): how many of them `bytes` starts
// with.
std::size_t Utf8ContinuationBytes(std::string_view bytes);
// Where the character that byte `at` of `utf8` belongs to starts: `at` moved
// back over continuation bytes, so that a cut there keeps characters whole.
std::size_t Utf8CharacterStart(std::string_view utf8, std::size_t at);
// How many bytes at the end of `utf8` are the start of a character cut off:
// a lead byte and fewer continuation bytes than it announces (0 when the
// bytes end with a whole character).
std::size_t Utf8CutTail(std::string_view utf8);
