// Text values, their operations and code page 936.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <iconv.h>
#endif

#include <string>

#include "text/cp936.h"
#include "text/number.h"
#include "text/text.h"

namespace {

// Builds a Text from raw bytes so each case can be written as a byte literal; as the next test
// shows, a zero byte inside the literal cuts the Text short at that point.
Text T(std::string_view bytes) { return Text::FromBytes(bytes); }

// A default Text must behave like an empty one. Its data() is a real empty C string, not null, so
// callers can hand it to C string functions without checking it first.
TEST(Text, NullAndEmptyAreTheSame) {
    const Text none;
    EXPECT_EQ(TextLength(none), 0u);
    EXPECT_STREQ(none.data(), "");
    EXPECT_EQ(T(""), none);
    // A zero byte ends a text.
    EXPECT_EQ(T(std::string_view("ab\0cd", 5)), T("ab"));
}

// Assigning a new value to a after the copy must leave b unchanged, so copies never share visible
// storage.
TEST(Text, CopiesAreIndependent) {
    Text a = T("abc");
    Text b = a;
    a = T("x");
    EXPECT_EQ(b, T("abc"));
    Text c = std::move(b);
    EXPECT_EQ(c, T("abc"));
    // A moved-from Text is pinned to empty, so code that reuses one after a move sees no leftover
    // bytes.
    EXPECT_TRUE(b.empty());
}

// CompareText must return exactly -1, 0 or 1, because the rows compare for equality and a
// strcmp-style magnitude would fail. A prefix sorts before the longer text. Bytes compare
// unsigned, so 0xB0 sorts after 'a', and 0x7F sorts before 0x80.
TEST(CompareText, Cases) {
    struct Case {
        std::string_view a, b;
        int expected;
    } cases[] = {
        {"", "", 0},       {"", "0", -1},    {"0", "", 1},      {"a", "b", -1},       {"\xB0", "a", 1},
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0}, {"\x7F", "\x80", -1},  // bytes compare unsigned
    };
    // Both operands go into the failure message so the failing row can be told apart.
    for (const Case& c : cases) EXPECT_EQ(CompareText(T(c.a), T(c.b)), c.expected) << c.a << " vs " << c.b;
}

// ConcatText takes any number of arguments. Empty ones add nothing, and two empties give an empty
// Text.
TEST(ConcatText, JoinsInOrder) {
    EXPECT_EQ(ConcatText(Text(), Text()), Text());
    EXPECT_EQ(ConcatText(T("ab"), Text(), T("c")), T("abc"));
    // The expected literal is split after \xD0 because a hex escape keeps reading hex digits.
    // Without the split, "\xD01" would swallow the 1.
    EXPECT_EQ(ConcatText(T("a"), T("\xD6\xD0"), T("1"), T("@"), T("\r\n")).view(),
              "a\xD6\xD0"
              "1@\r\n");
}

// Only the low eight bits count. 474 is 0x1DA, which gives 0xDA. -38 in two's complement also ends
// in 0xDA (256 - 38 = 218). Both 0 and 256 leave a zero byte, which ends a text, so they give an
// empty Text.
TEST(CharFromCode, LowEightBits) {
    EXPECT_EQ(CharFromCode(0), Text());
    EXPECT_EQ(CharFromCode(256), Text());
    EXPECT_EQ(CharFromCode(97), T("a"));
    EXPECT_EQ(CharFromCode(474), T("\xDA"));
    EXPECT_EQ(CharFromCode(-38), T("\xDA"));
}

TEST(IntToText, Cases) {
    struct Case {
        std::int32_t value;
        std::string_view text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {-7, "-7"}, {100, "100"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    // The lowest int32 is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int before the minus is applied.
    for (const Case& c : cases) EXPECT_EQ(IntToText(c.value).view(), c.text);
}

// The table pins TextToInt's rules. It skips leading blanks: ASCII whitespace and the full-width
// space. It then takes at most one sign, then decimal digits, ASCII or full-width, and stops at
// the first other character. No digits gives 0, and there is no hex or exponent. Overflow wraps
// modulo 2^32: 2147483648 gives the lowest int32, 4294967295 gives -1, and 4294967296 gives 0.
TEST(TextToInt, Cases) {
    struct Case {
        std::string_view text;
        std::int32_t value;
    } cases[] = {
        {"", 0},
        {"0", 0},
        {"12", 12},
        {" 12", 12},
        {"\t\n 8", 8},
        {"\v\f\r9", 9},
        {"0012", 12},
        {"12abc", 12},
        {"12 34", 12},
        {"abc", 0},
        {"-5", -5},
        {"+5", 5},
        {"- 5", 0},
        {"--5", 0},
        {"+-5", 0},
        {"3.9", 3},
        {"1e3", 1},
        {"0x10", 0},
        {"1,000", 1},
        {"\xA3\xB2\xA3\xB3", 23},          // full-width 2 3
        {"\xA3\xAD\xA3\xB5", -5},          // full-width minus 5
        {"\xA3\xAB\xA3\xB5", 5},           // full-width plus 5
        {"\xA1\xA1\xA3\xB4\xA3\xB2", 42},  // ideographic space, full-width 4 2
        {"\xD2\xBB\xB6\xFE\xC8\xFD", 0},   // 一二三
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967297", 1},
        {"-2147483648", -2147483647 - 1},
        {"99999999999999999999", 1661992959},  // wraps, digit after digit
        {"12\xB0", 12},                        // lone lead byte at the end
        {"\xB0"
         "5",
         0},  // a lead byte takes the digit as its trail
        {"\xA1\xAB"
         "5",
         0},               // "~" is no blank
        {" \xA3\xB0", 0},  // full-width zero
        {"\x85\x31\x81\x30"
         "7",
         0},  // a character outside code page 936 first
    };
    // The text is quoted in the failure message so that leading blanks stay visible.
    for (const Case& c : cases) EXPECT_EQ(TextToInt(T(c.text)), c.value) << '"' << c.text << '"';
}

// The 0xA3 row folds each trail byte t from 0xA1 to 0xFE to the single byte t - 0x80. For example,
// 0xA3 0xB0 becomes 0x30, the digit 0. A few pairs under lead 0xA1 fold as well, as the first
// three checks pin.
TEST(FoldFullWidth, EveryPairOfTheTable) {
    EXPECT_EQ(FoldFullWidth(T("\xA1\xA1")), T(" "));
    EXPECT_EQ(FoldFullWidth(T("\xA1\xAB")), T("~"));
    EXPECT_EQ(FoldFullWidth(T("\xA1\xEE\xA1\xEF")), T("**"));
    for (unsigned trail = 0xA1; trail <= 0xFE; ++trail) {
        const char pair[2] = {'\xA3', static_cast<char>(trail)};
        // CharFromCode builds the expected single byte, so the loop follows the same t - 0x80 rule
        // for every trail.
        EXPECT_EQ(FoldFullWidth(T(std::string_view(pair, 2))), CharFromCode(static_cast<int>(trail - 0x80)));
    }
    // Neighbours of the table stay as they are.
    EXPECT_EQ(FoldFullWidth(T("\xA1\xA2\xA3\xA0\xA2\xB0")), T("\xA1\xA2\xA3\xA0\xA2\xB0"));
    // A lead byte left alone at the end is dropped, not kept as a broken half.
    EXPECT_EQ(FoldFullWidth(T("ab\xA3")), T("ab"));
}

// An empty Text gives zero bytes. Otherwise the bytes are copied one for one, multibyte pairs
// included.
TEST(TextToBytes, Bytes) {
    EXPECT_EQ(TextToBytes(Text()).count(), 0);
    const Bytes bytes = TextToBytes(T("a\xD6\xD0"));
    ASSERT_EQ(bytes.count(), 3);
    EXPECT_EQ(bytes.view(), "a\xD6\xD0");
}

// The builder starts with a guess of 2 bytes but gets 1003. Growing past the guess must keep what
// was already written, which is checked at both ends. Since i % 26 cycles through the alphabet,
// the first three bytes are "abc".
TEST(TextBuilder, GrowsPastItsGuess) {
    TextBuilder builder(2);
    for (int i = 0; i < 1000; ++i) builder.Append(static_cast<char>('a' + i % 26));
    builder.Append(std::string_view("xyz"));
    const Text text = builder.Finish();
    EXPECT_EQ(text.size(), 1003u);
    EXPECT_EQ(text.view().substr(0, 3), "abc");
    EXPECT_EQ(text.view().substr(1000), "xyz");
}

// One table of characters, used both ways.
struct Cp936Row {
    // Shown in failure messages to identify the row.
    const char* name;
    std::u16string unicode;
    std::string_view bytes;
};
// Each row is checked in both directions by EncodeAndDecode, so a row added here must round-trip
// exactly.
const Cp936Row kCp936[] = {
    {"ascii", u"abc 123\r\n", "abc 123\r\n"},
    {"chinese", u"中文张三", "\xD6\xD0\xCE\xC4\xD5\xC5\xC8\xFD"},
    {"full-width", u"０～", "\xA3\xB0\xA1\xAB"},
    {"euro is one byte", u"€", "\x80"},
    {"first and last generated pair", u"鞍谮", "\xB0\xB0\xDA\xDA"},
    // The private-use codes, as Windows writes them.
    {"user-defined area", u"\uE000\uE765", "\xAA\xA1\xA7\xA0"},
    {"byte FF", u"\uF8F5", "\xFF"},
};

// Characters that code page 936 has no code for.
const std::u16string kOutside[] = {u"ä", u"😀", std::u16string(1, u'\0'), std::u16string(1, char16_t(0xD800)),
                                   u"\U0010FFFF"};

// Encoding must give exactly the listed bytes, and decoding those bytes must give exactly the
// listed UTF-16.
TEST(Cp936, EncodeAndDecode) {
    for (const Cp936Row& row : kCp936) {
        EXPECT_EQ(EncodeCp936(row.unicode).view(), row.bytes) << row.name;
        EXPECT_EQ(DecodeCp936(row.bytes), row.unicode) << row.name;
    }
}

TEST(Cp936, CharactersOutsideTheCodePageComeBackUnchanged) {
    for (const std::u16string& character : kOutside) {
        // The characters on either side check that the held form neither swallows nor damages its
        // neighbours.
        const Text held = EncodeCp936(u"a" + character + u"中");
        EXPECT_EQ(DecodeCp936(held.view()), u"a" + character + u"中");
        EXPECT_EQ(held.view().find('\0'), std::string_view::npos);
        // Found before it could reach a file, on its own line.
        const Text twoLines = EncodeCp936(u"中文\r\nx" + character);
        const auto found = FindUnsavable(twoLines.view());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->line, 2u);
    }
}

TEST(Cp936, NoPairOfTheCodePageLooksLikeAHeldCharacter) {
    // A held character starts with a lead byte and a digit; the code page
    // never pairs a lead byte with a digit, so its own text is never misread.
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (char digit = '0'; digit <= '9'; ++digit) {
            const char pair[2] = {static_cast<char>(lead), digit};
            const std::u16string decoded = DecodeCp936(std::string_view(pair, 2));
            // The lead byte is rejected on its own as U+FFFD and the digit survives as its own
            // character, so no byte after a bad lead is lost.
            EXPECT_EQ(decoded, std::u16string(u"\uFFFD") + char16_t(digit)) << std::hex << lead;
        }
    }
}

// An invalid or cut-off sequence becomes a single U+FFFD, and decoding resumes at the very next
// byte.
TEST(Cp936, BrokenBytesDecodeAsReplacement) {
    EXPECT_EQ(DecodeCp936("a\xB0"), u"a\uFFFD");        // lead byte at the end
    EXPECT_EQ(DecodeCp936("\x81\x7F"), u"\uFFFD\x7F");  // 0x7F is never a trail byte
    EXPECT_EQ(DecodeCp936("\x81\x30z"),
              u"\uFFFD"
              "0z");  // a cut-off four-byte form
}

// Every pair that decodes to one real code unit must encode back to the same two bytes, so the
// table maps pairs to characters one to one. Pairs that decode to U+FFFD or to more than one unit
// are skipped.
TEST(Cp936, EveryPairRoundTrips) {
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string unicode = DecodeCp936(std::string_view(pair, 2));
            if (unicode.size() != 1 || unicode[0] == 0xFFFD) continue;
            ++characters;
            EXPECT_EQ(EncodeCp936(unicode).view(), std::string_view(pair, 2)) << std::hex << lead << trail;
        }
    }
    // The floor keeps the test from passing with nothing checked if decoding failed across the
    // board.
    EXPECT_GT(characters, 21000);
}

#ifndef _WIN32  // Windows' own code page is compared in windows_code_page_test
TEST(Cp936, AgreesWithGlibcWhereGlibcHasTheCode) {
    // glibc's CP936 lacks the private-use codes; everywhere else the two
    // tables must be the same.
    iconv_t glibc = iconv_open("UTF-16LE", "CP936");
    if (glibc == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "glibc's CP936 converter is not installed here";
    int compared = 0, privateUseOnlyHere = 0;
    // Single bytes from 0x81 to 0xFE are lead bytes, not characters, so they are skipped; 0x80 and
    // 0xFF are tried alone. A two-byte code needs a lead of at least 0x81 and a trail of at least
    // 0x40. 0x8140 is the first pair tried.
    for (unsigned code = 0x80; code <= 0xFEFE; ++code) {
        const bool single = code <= 0xFF;
        if (single ? code >= 0x81 && code <= 0xFE : (code >> 8) < 0x81 || (code & 0xFF) < 0x40) continue;
        const char bytes[2] = {static_cast<char>(single ? code : code >> 8), static_cast<char>(code & 0xFF)};
        const std::size_t length = single ? 1 : 2;
        char16_t theirs[4] = {};
        char* in = const_cast<char*>(bytes);
        char* out = reinterpret_cast<char*>(theirs);
        std::size_t left = length, room = sizeof theirs;
        // Calling iconv with a null input resets the converter's state, so one failed conversion
        // cannot affect the next.
        iconv(glibc, nullptr, nullptr, nullptr, nullptr);
        // glibc counts as having the code only if the conversion succeeded, produced exactly one
        // UTF-16 unit (two bytes of output), and that unit is not U+FFFD.
        const bool glibcHasIt = iconv(glibc, &in, &left, &out, &room) != static_cast<std::size_t>(-1) &&
                                sizeof theirs - room == 2 && theirs[0] != 0xFFFD;
        const std::u16string ours = DecodeCp936(std::string_view(bytes, length));
        if (glibcHasIt) {
            ++compared;
            EXPECT_EQ(ours, std::u16string(1, theirs[0])) << std::hex << code;
        } else if (ours.size() == 1 && ours[0] != 0xFFFD) {
            ++privateUseOnlyHere;
            EXPECT_TRUE(ours[0] >= 0xE000 && ours[0] <= 0xF8FF) << std::hex << code;
        }
    }
    iconv_close(glibc);
    // As in EveryPairRoundTrips, the floor rules out a pass with almost nothing compared.
    EXPECT_GT(compared, 21000);
    EXPECT_EQ(privateUseOnlyHere, 2150);  // 2149 pairs and the byte FF
}
#endif

// Text that is fully in the code page, euro sign included, gives no result. Otherwise
// FindUnsavable reports the 1-based line, counted by \r\n, and the code point. DescribeCharacter
// shows the character in quotes followed by its code.
TEST(Cp936, FindUnsavable) {
    EXPECT_FALSE(FindUnsavable(EncodeCp936(u"abc\r\n中文€\r\n").view()));
    const auto found = FindUnsavable(EncodeCp936(u"abc\r\n中文\r\nxä").view());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->line, 3u);
    EXPECT_EQ(found->codePoint, U'ä');
    EXPECT_EQ(DescribeCharacter(U'ä'), "“ä”(U+00E4)");
}

// ShowableCp936 shows a file's bytes for a message. A valid character appears as itself, a byte
// that forms no character appears as <\xHH>, and a character that shows as a blank appears as
// <U+XXXX>. The held four-byte form is not accepted from a file, so it is measured one byte at a
// time.
TEST(Cp936, FileBytesAsAMessageShowsThem) {
    struct Case {
        const char* name;
        std::string bytes;  // as a code page 936 file holds them
        const char* shown;
        std::vector<std::size_t> lengths;  // of each character, as Cp936CharacterBytes takes them
    } cases[] = {
        {"ASCII", "ab1", "ab1", {1, 1, 1}},
        {"a Chinese character", "\xD6\xD0", "中", {2}},
        {"the euro sign, a byte of its own", "\x80", "€", {1}},
        {"the program's four-byte form is no character of a file",
         "\x81\x30\x81\x30",
         "<\\x81>0<\\x81>0",
         {1, 1, 1, 1}},
        {"a lead byte at the end", "a\xA1", "a<\\xA1>", {1, 1}},
        {"a lead byte without a trail", "\xD6\x7F", "<\\xD6><U+007F>", {1, 1}},
        {"an ideographic space, which shows as a blank", "\xA1\xA1", "<U+3000>", {2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShowableCp936(c.bytes), c.shown) << c.name;
        std::vector<std::size_t> lengths;
        // The loop advances by the last measured length. Cp936CharacterBytes must therefore return
        // at least 1 for non-empty input, or the loop would never end.
        for (std::size_t at = 0; at < c.bytes.size(); at += lengths.back()) {
            lengths.push_back(Cp936CharacterBytes(std::string_view(c.bytes).substr(at)));
        }
        EXPECT_EQ(lengths, c.lengths) << c.name;
    }
    // Like the CP936 case, an invalid lead byte counts as one byte, so a scan always advances.
    EXPECT_EQ(Utf8CharacterBytes("中"), 3u);
    EXPECT_EQ(Utf8CharacterBytes("\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(Utf8CharacterBytes("\xFF"
                                 "a"),
              1u);
}

// A hidden character is one that shows as nothing, as a blank, as a control or as a direction
// change. It is described by its code alone; any other character is quoted with its code. A lone
// surrogate is not hidden, but it is still given by code only, because it has no UTF-8 form to
// show.
TEST(Cp936, MessagesNeverShowControlDirectionOrInvisibleCharactersRaw) {
    struct Case {
        char32_t c;
        bool hidden;
        const char* described;
    } cases[] = {
        {U'ä', false, "“ä”(U+00E4)"},
        {U'中', false, "“中”(U+4E2D)"},
        {U'¥', false, "“¥”(U+00A5)"},
        // What shows as nothing, or as a mere blank, is told by its code.
        {0x00A0, true, "U+00A0"},
        {0x200B, true, "U+200B"},
        {0x3000, true, "U+3000"},
        {0xFEFF, true, "U+FEFF"},
        {0xE000, true, "U+E000"},
        {0xFE0F, true, "U+FE0F"},
        {0xE0041, true, "U+E0041"},
        {0x0009, true, "U+0009"},
        {0x001B, true, "U+001B"},
        {0x007F, true, "U+007F"},
        {0x0085, true, "U+0085"},
        {0x009B, true, "U+009B"},
        {0x061C, true, "U+061C"},
        {0x200E, true, "U+200E"},
        {0x200F, true, "U+200F"},
        {0x202A, true, "U+202A"},
        {0x202E, true, "U+202E"},
        {0x2066, true, "U+2066"},
        {0x2069, true, "U+2069"},
        {0x2028, true, "U+2028"},
        {0x2029, true, "U+2029"},
        {0x1F600, false, "“😀”(U+1F600)"},
        {0xD800, false, "U+D800"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsHiddenInMessages(c.c), c.hidden) << std::hex << c.c;
        EXPECT_EQ(DescribeCharacter(c.c), c.described) << std::hex << c.c;
    }
    // ShowableInMessages replaces each hidden character in UTF-8 text with <U+XXXX> and each byte
    // that is not UTF-8 with <\xHH>. Ordinary text, including Chinese and accented letters, passes
    // through unchanged.
    EXPECT_EQ(ShowableInMessages("a\u202Eb.txt"), "a<U+202E>b.txt");
    EXPECT_EQ(ShowableInMessages("\x1B[2J\u009B1m"), "<U+001B>[2J<U+009B>1m");
    EXPECT_EQ(ShowableInMessages("中文 ä"), "中文 ä");
    EXPECT_EQ(ShowableInMessages("\uFEFF墓聊\u200B狈"), "<U+FEFF>墓聊<U+200B>狈");
    EXPECT_EQ(ShowableInMessages("a\xFF\xC3"), "a<\\xFF><\\xC3>");           // not UTF-8: each byte as its code
    EXPECT_EQ(ShowableInMessages("\xED\xA0\x80"), "<\\xED><\\xA0><\\x80>");  // a surrogate
}

// TextFromUtf8Lossy turns UTF-8 into a code page Text, and Cp936ToUtf8 goes the other way.
TEST(Cp936, Utf8) {
    EXPECT_EQ(TextFromUtf8Lossy("账号生成完毕！").view(), "\xD5\xCB\xBA\xC5\xC9\xFA\xB3\xC9\xCD\xEA\xB1\xCF\xA3\xA1");
    EXPECT_EQ(Cp936ToUtf8("cfr\xD8\xB7\xDA\xCD\x34\x38\x36\x32"), "cfr胤谕4862");
    // The program's own texts show a malformed byte as U+FFFD.
    EXPECT_EQ(TextFromUtf8Lossy("\xFF\x61").view(), EncodeCp936(u"\uFFFDa").view());
}

// Strict conversion rejects overlong forms, surrogates, code points above U+10FFFF, leads F5 to
// FF, stray or missing continuation bytes, and cut-short sequences. U+0000 is accepted. Since a
// zero byte would end the Text, it must be held in the held form, or the round trip below would
// lose the b.
TEST(Cp936, StrictUtf8) {
    struct Case {
        const char* name;
        std::string_view bytes;
        bool wellFormed;
    } cases[] = {
        {"ascii", "abc", true},
        {"empty", "", true},
        {"two bytes", "\xC3\xA4", true},
        {"three bytes", "\xE4\xB8\xAD", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"U+0000", std::string_view("a\0b", 3), true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"just past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead F5", "\xF5\x80\x80\x80", false},
        {"lead F8 taken for three bytes once", "\xF8\x80\x80", false},
        {"lead FF", "\xFF", false},
        {"overlong two bytes C0", "\xC0\x80", false},
        {"overlong two bytes C1", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x9F\xBF", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"surrogate D800", "\xED\xA0\x80", false},
        {"surrogate DFFF", "\xED\xBF\xBF", false},
        {"surrogate pair (CESU-8)", "\xED\xA0\xBD\xED\xB8\x80", false},
        {"lone continuation", "a\x80", false},
        {"cut short", "\xE4\xB8", false},
        {"continuation missing", "\xE4\x41\x42", false},
    };
    for (const Case& c : cases) {
        const std::optional<Text> text = TextFromUtf8Strict(c.bytes);
        EXPECT_EQ(text.has_value(), c.wellFormed) << c.name;
        // What is taken comes back byte for byte, whatever the code page holds.
        if (text) {
            EXPECT_EQ(Cp936ToUtf8(text->view()), c.bytes) << c.name;
        }
    }
}

}  // namespace

// One rule of line breaks for the window's boxes and the tool's options and
// patterns: NEL breaks a line as LF does; vertical tab and form feed are
// controls, not breaks.
TEST(Characters, LineBreaksAndControls) {
    // LS and PS break lines but are not controls. VT and FF are controls but do not break lines.
    // NEL is both. DEL and the C1 range (up to 0x9F) are controls. The no-break space and the
    // ideographic space are neither.
    const struct {
        char32_t c;
        bool lineBreak, control;
    } cases[] = {
        {U'\n', true, true},   {U'\r', true, true}, {0x85, true, true},   {0x2028, true, false},
        {0x2029, true, false}, {0x0B, false, true}, {0x0C, false, true},  {U' ', false, false},
        {0x7F, false, true},   {0x9F, false, true}, {0xA0, false, false}, {0x3000, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLineBreak(c.c), c.lineBreak) << CharacterCode(c.c);
        EXPECT_EQ(IsControlCharacter(c.c), c.control) << CharacterCode(c.c);
        // With a range of one code, FirstControlOrLineBreak returns a value exactly when that code
        // is a break or a control.
        const std::optional<char32_t> first = FirstControlOrLineBreak(c.c, c.c);
        EXPECT_EQ(first.has_value(), c.lineBreak || c.control) << CharacterCode(c.c);
    }
    EXPECT_EQ(FirstControlOrLineBreak(U' ', U'~'), std::nullopt);
    // From 'a' upward, the smallest code that counts is DEL. From 0xA0 upward it is LS, so nothing
    // from 0xA0 to 0x2027 counts. From 0x202A upward nothing counts, so direction controls are not
    // controls by this rule.
    EXPECT_EQ(FirstControlOrLineBreak(U'a', 0x10FFFF), std::optional<char32_t>(0x7F));
    EXPECT_EQ(FirstControlOrLineBreak(0xA0, 0x10FFFF), std::optional<char32_t>(0x2028));
    EXPECT_EQ(FirstControlOrLineBreak(0x202A, 0x10FFFF), std::nullopt);
}

// Where a cut keeps UTF-8 characters whole, and what is left of one cut off.
TEST(Utf8, CutsKeepCharactersWhole) {
    // Byte offsets: 'a' is at 0, 汉 at 1 to 3, 😀 at 4 to 7, and the end at 8. Utf8CharacterStart
    // moves an offset back to the start of the character that holds it.
    const std::string text = "a\xE6\xB1\x89\xF0\x9F\x98\x80";  // a, 汉 (3 bytes), 😀 (4 bytes)
    EXPECT_EQ(Utf8CharacterStart(text, 0), 0u);
    EXPECT_EQ(Utf8CharacterStart(text, 2), 1u);
    EXPECT_EQ(Utf8CharacterStart(text, 3), 1u);
    EXPECT_EQ(Utf8CharacterStart(text, 4), 4u);
    EXPECT_EQ(Utf8CharacterStart(text, 7), 4u);
    EXPECT_EQ(Utf8CharacterStart(text, 8), 8u);  // the end
    // Only the continuation bytes at the start are counted. A text that starts with an ordinary
    // byte gives 0.
    EXPECT_EQ(Utf8ContinuationBytes("\x89\x80x"), 2u);
    EXPECT_EQ(Utf8ContinuationBytes("x\x89"), 0u);
    for (std::size_t end = 0; end <= text.size(); ++end) {
        // Utf8CutTail gives how many bytes a cut-off last character leaves behind. Ends 2 and 3
        // leave 1 and 2 bytes of 汉. Ends 5 to 7 leave 1 to 3 bytes of 😀. Ends on a character
        // boundary (0, 1, 4, 8) give 0.
        const std::size_t cut = end == 2 || end == 3 ? end - 1 : end >= 5 && end <= 7 ? end - 4 : 0;
        EXPECT_EQ(Utf8CutTail(text.substr(0, end)), cut) << end;
    }
    EXPECT_EQ(Utf8CutTail("\x80\x80\x80\x80"), 0u);  // stray continuation bytes start nothing
}
