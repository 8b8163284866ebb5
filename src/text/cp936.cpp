#include "text/cp936.h"

#include <cstdint>
#include <cstdio>

#include "text/cp936_table.h"

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char32_t kLastCodePoint = 0x10FFFF;

bool IsLead(unsigned byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsDigitByte(unsigned byte) { return byte >= 0x30 && byte <= 0x39; }

void AppendFourByteForm(TextBuilder& out, char32_t codePoint) {
    std::uint32_t v = codePoint;
    const char b4 = static_cast<char>(0x30 + v % 10);
    v /= 10;
    const char b3 = static_cast<char>(0x81 + v % 126);
    v /= 126;
    const char b2 = static_cast<char>(0x30 + v % 10);
    v /= 10;
    const char b1 = static_cast<char>(0x81 + v);
    const char form[4] = {b1, b2, b3, b4};
    out.Append(std::string_view(form, 4));
}

// The code point of a four-byte form at the start of `bytes`, if one is there.
std::optional<char32_t> ReadFourByteForm(std::string_view bytes) {
    if (bytes.size() < 4) return std::nullopt;
    const unsigned b1 = static_cast<unsigned char>(bytes[0]), b2 = static_cast<unsigned char>(bytes[1]),
                   b3 = static_cast<unsigned char>(bytes[2]), b4 = static_cast<unsigned char>(bytes[3]);
    if (!IsLead(b1) || !IsDigitByte(b2) || !IsLead(b3) || !IsDigitByte(b4)) return std::nullopt;
    const std::uint32_t v = (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
    if (v > kLastCodePoint) return std::nullopt;
    return static_cast<char32_t>(v);
}

// One character of code page 936 bytes: its code point (or U+FFFD) and the
// bytes it took.
struct Decoded {
    char32_t codePoint;
    std::size_t length;
    bool fourByteForm;
};

Decoded DecodeOne(std::string_view bytes) {
    const unsigned first = static_cast<unsigned char>(bytes[0]);
    if (first < 0x80) return {first, 1, false};
    if (IsLead(first)) {
        if (bytes.size() >= 2) {
            const unsigned second = static_cast<unsigned char>(bytes[1]);
            if (IsDigitByte(second)) {
                if (auto codePoint = ReadFourByteForm(bytes)) return {*codePoint, 4, true};
            } else if (const char16_t unit = kCp936CodeToUnit[first << 8 | second]) {
                return {unit, 2, false};
            }
        }
        return {kReplacement, 1, false};
    }
    // The bytes 0x80 and 0xFF are characters of their own.
    const char16_t single = kCp936CodeToUnit[first];
    return {single ? single : kReplacement, 1, false};
}

std::size_t PutUtf16(char32_t codePoint, char16_t* out) {
    if (codePoint < 0x10000) {
        out[0] = static_cast<char16_t>(codePoint);
        return 1;
    }
    const char32_t v = codePoint - 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (v >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    return 2;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c < 0xE000) c = kReplacement;  // a lone surrogate has no UTF-8 form
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<Utf8Sequence> ReadUtf8(std::string_view utf8) {
    const unsigned b0 = static_cast<unsigned char>(utf8[0]);
    if (b0 < 0x80) return Utf8Sequence{b0, 1};
    // The range of the second byte that each lead allows: this is where the
    // overlong forms, the surrogates and what lies past U+10FFFF are refused.
    unsigned low = 0x80, high = 0xBF;
    std::size_t length;
    char32_t c;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;   // below U+0800: overlong
        if (b0 == 0xED) high = 0x9F;  // U+D800..U+DFFF: surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;   // below U+10000: overlong
        if (b0 == 0xF4) high = 0x8F;  // past U+10FFFF
    } else {
        return std::nullopt;  // a continuation byte, C0, C1 or F5..FF
    }
    if (utf8.size() < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned b = static_cast<unsigned char>(utf8[k]);
        if (b < (k == 1 ? low : 0x80u) || b > (k == 1 ? high : 0xBFu)) return std::nullopt;
        c = c << 6 | (b & 0x3F);
    }
    return Utf8Sequence{c, length};
}

namespace {

// UTF-8 to UTF-16. Strict: nothing when malformed. Lossy: each byte that
// starts no well-formed sequence becomes U+FFFD.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8, bool lossy) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto sequence = ReadUtf8(utf8.substr(i));
        if (!sequence) {
            if (!lossy) return std::nullopt;
            out += kReplacement;
            ++i;
            continue;
        }
        char16_t units[2];
        out.append(units, PutUtf16(sequence->codePoint, units));
        i += sequence->length;
    }
    return out;
}

}  // namespace

Text EncodeCp936(std::u16string_view text) {
    TextBuilder out(text.size() * 2);
    AppendCp936(out, text);
    return out.Finish();
}

void AppendCp936(TextBuilder& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (const std::uint16_t code = kCp936UnitToCode[unit]) {
            if (code < 0x100) {
                out.Append(static_cast<char>(code));
            } else {
                out.Append(static_cast<char>(code >> 8));
                out.Append(static_cast<char>(code & 0xFF));
            }
            continue;
        }
        char32_t codePoint = unit;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendFourByteForm(out, codePoint);
    }
}

std::size_t DecodeCp936(std::string_view bytes, char16_t* out) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        if (first < 0x80) {  // the common case, kept short
            out[written++] = first;
            ++i;
            continue;
        }
        const Decoded d = DecodeOne(bytes.substr(i));
        written += PutUtf16(d.codePoint, out + written);
        i += d.length;
    }
    return written;
}

std::u16string DecodeCp936(std::string_view bytes) {
    std::u16string out(bytes.size(), u'\0');
    out.resize(DecodeCp936(bytes, out.data()));
    return out;
}

std::optional<UnsavableCharacter> FindUnsavable(std::string_view bytes) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        if (first < 0x80) {
            line += first == '\n';
            ++i;
            continue;
        }
        const Decoded d = DecodeOne(bytes.substr(i));
        if (d.fourByteForm) return UnsavableCharacter{line, d.codePoint};
        i += d.length;
    }
    return std::nullopt;
}

std::optional<Text> TextFromUtf8Strict(std::string_view utf8) {
    const auto units = Utf8ToUtf16(utf8, false);
    if (!units) return std::nullopt;
    return EncodeCp936(*units);
}

Text TextFromUtf8Lossy(std::string_view utf8) { return EncodeCp936(*Utf8ToUtf16(utf8, true)); }

std::string Cp936ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size();) {
        const Decoded d = DecodeOne(bytes.substr(i));
        AppendUtf8(out, d.codePoint);
        i += d.length;
    }
    return out;
}

std::string CharacterCode(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
}

namespace {

// Characters that show as nothing, or as a blank like a space: Unicode's
// format characters (general category Cf), the line and paragraph
// separators, the spaces other than U+0020, the fillers and variation
// selectors that fonts draw as nothing, and the private use areas, which
// no font can be relied on for.
bool IsInvisible(char32_t c) {
    static constexpr char32_t kRanges[][2] = {
        {0x00A0, 0x00A0},   {0x00AD, 0x00AD},    {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
        {0x06DD, 0x06DD},   {0x070F, 0x070F},    {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},
        {0x17B4, 0x17B5},   {0x180B, 0x180F},    {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x2064},
        {0x2066, 0x206F},   {0x3000, 0x3000},    {0x3164, 0x3164},   {0xE000, 0xF8FF},   {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},  {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
        {0xE0100, 0xE01EF}, {0xF0000, 0x10FFFF},
    };
    for (const auto& range : kRanges) {
        if (c < range[0]) return false;
        if (c <= range[1]) return true;
    }
    return false;
}

}  // namespace

bool IsHiddenInMessages(char32_t c) { return IsControlCharacter(c) || IsInvisible(c); }

std::string DescribeCharacter(char32_t codePoint) {
    const std::string code = CharacterCode(codePoint);
    const bool surrogate = codePoint >= 0xD800 && codePoint < 0xE000;
    if (IsHiddenInMessages(codePoint) || surrogate) return code;
    std::string out = "“";
    AppendUtf8(out, codePoint);
    out += "”(";
    out += code;
    out += ")";
    return out;
}

namespace {

// A character at the start of some bytes, or nothing where they start none.
struct Character {
    char32_t codePoint;
    std::size_t length;
};

// `bytes` as a message shows them, reading one character at a time with
// `read`: each that IsHiddenInMessages as "<U+202E>", each byte that starts
// no character as "<\xFF>", the rest in UTF-8.
template <class Read>
std::string Showable(std::string_view bytes, Read read) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::optional<Character> character = read(bytes.substr(at));
        if (!character) {
            char code[16];
            std::snprintf(code, sizeof code, "<\\x%02X>", static_cast<unsigned char>(bytes[at]));
            out += code;
            ++at;
            continue;
        }
        if (IsHiddenInMessages(character->codePoint)) {
            out += "<" + CharacterCode(character->codePoint) + ">";
        } else {
            AppendUtf8(out, character->codePoint);
        }
        at += character->length;
    }
    return out;
}

std::optional<Character> Utf8Character(std::string_view bytes) {
    const std::optional<Utf8Sequence> sequence = ReadUtf8(bytes);
    if (!sequence) return std::nullopt;
    return Character{sequence->codePoint, sequence->length};
}

// A character of code page 936 as a file holds it; nothing where the bytes
// start no character (the four-byte form included, which only the
// program's own texts hold).
std::optional<Character> FileCharacter(std::string_view bytes) {
    const Decoded d = DecodeOne(bytes);
    if (d.fourByteForm || d.codePoint == kReplacement) return std::nullopt;
    return Character{d.codePoint, d.length};
}

}  // namespace

std::string ShowableInMessages(std::string_view utf8) { return Showable(utf8, Utf8Character); }

std::string ShowableCp936(std::string_view bytes) { return Showable(bytes, FileCharacter); }

std::size_t Cp936CharacterBytes(std::string_view bytes) {
    const auto character = FileCharacter(bytes);
    return character ? character->length : 1;
}

std::size_t Utf8CharacterBytes(std::string_view bytes) {
    const auto character = Utf8Character(bytes);
    return character ? character->length : 1;
}

namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// How long a sequence a lead byte announces; 1 for any other byte.
std::size_t AnnouncedLength(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

}  // namespace

std::size_t Utf8ContinuationBytes(std::string_view bytes) {
    std::size_t count = 0;
    while (count < bytes.size() && IsContinuation(bytes[count])) ++count;
    return count;
}

std::size_t Utf8CharacterStart(std::string_view utf8, std::size_t at) {
    while (at > 0 && at < utf8.size() && IsContinuation(utf8[at])) --at;
    return at;
}

std::size_t Utf8CutTail(std::string_view utf8) {
    std::size_t lead = utf8.size();
    while (lead > 0 && utf8.size() - lead < 4 && IsContinuation(utf8[lead - 1])) --lead;
    if (lead == 0) return 0;
    const std::size_t have = utf8.size() - (lead - 1);
    return AnnouncedLength(static_cast<unsigned char>(utf8[lead - 1])) > have ? have : 0;
}

std::optional<std::string> CharacterInCp936(char32_t c) {
    if (c >= 0xD800 && c < 0xE000) return std::nullopt;
    char16_t units[2];
    const std::size_t length = PutUtf16(c, units);
    const Text bytes = EncodeCp936(std::u16string_view(units, length));
    if (FindUnsavable(bytes.view())) return std::nullopt;
    return std::string(bytes.view());
}
