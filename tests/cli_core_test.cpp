// The command-line tool's own rules: strict counts, the encodings it takes,
// the domains it refuses, the patterns it reads, the order --unique writes,
// and how --verify holds a file against the list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "cli/engine/account_shape.h"
#include "cli/engine/list_check.h"
#include "cli/engine/pattern.h"
#include "cli/engine/unique_order.h"
#include "cli/list_plan.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "text/cp936.h"

namespace {

// A translation takes the arguments in its own order, on every system
// (Windows' C runtime prints "%2$s" as it stands).
TEST(Format, ArgumentsInTheTranslationsOrder) {
    // Positional conversions pick arguments by number, not by place: "%2$s" comes first here, so
    // "--count" leads the result although it is passed second.
    EXPECT_EQ(Format("%2$s 的%1$s无效：“%3$s”", "数量", "--count", "99999999999"), "--count 的数量无效：“99999999999”");
    // Five arguments are used out of order: the account's full size (the fifth, 13) is printed
    // before the bytes it had (the fourth, 5).
    EXPECT_EQ(Format("%1$s 在第 %2$s 个账号中间结束（文件的第 %3$s 行），该账号 %5$s 个字节中只有 %4$s 个", "“a.txt”",
                     "101", "101", "5", "13"),
              "“a.txt” 在第 101 个账号中间结束（文件的第 101 行），该账号 13 个字节中只有 5 个");
    // Numbers of every width, each read as its conversion says; "%%" is '%'.
    EXPECT_EQ(Format("%3$llu, %2$zu, %1$d, %4$5.2f, 100%%", -7, std::size_t{42}, 6442450941ull, 2.3125),
              "6442450941, 42, -7,  2.31, 100%");
    // One argument twice.
    EXPECT_EQ(Format("%1$s-%1$s", "ab"), "ab-ab");
    // Without numbers, printf's own.
    EXPECT_EQ(Format("%s has %zu", "x", std::size_t{3}), "x has 3");
    // The result must hold all 2000 bytes plus the two brackets, so no fixed-size output buffer
    // may cut a long argument short.
    const std::string longText(2000, 'a');
    EXPECT_EQ(Format("[%1$s]", longText.c_str()), "[" + longText + "]");
}

// Blanks (ASCII, tab, ideographic space) may surround the number and full-width digits count as
// digits. Any sign, separator, exponent, decimal point or trailing letter is refused. 2147483648,
// one past the largest int32, is refused rather than wrapped.
TEST(ParseCount, WholeNumbersFrom0To2147483647) {
    struct Case {
        const char* text;
        // An empty optional means the text must be refused.
        std::optional<std::int32_t> value;
    } cases[] = {
        {"0", 0},
        {"100", 100},
        {"007", 7},
        {"2147483647", 2147483647},
        {" 12 ", 12},
        {"\t8", 8},
        {"１２", 12},           // full-width digits
        {"\u3000５\u3000", 5},  // ideographic spaces around a full-width digit
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},  // once 1,215,752,191 accounts
        {"4294967297", std::nullopt},   // once a single account
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"1e3", std::nullopt},
        {"1,000", std::nullopt},
        {"3.0", std::nullopt},
        {"５a", std::nullopt},
        {"\xFF", std::nullopt},
    };
    // The input is printed in quotes so that a failing blank or whitespace case can be seen.
    for (const Case& c : cases) EXPECT_EQ(ParseCount(c.text), c.value) << '"' << c.text << '"';
}

// The caller gives the upper bound. With the full 64-bit range, 18446744073709551615 passes and
// one more is refused, so overflow is caught rather than wrapped. A "0x" prefix is not read as
// hexadecimal.
TEST(ParseWholeNumber, UpToTheLargestAllowed) {
    // All 64 bits set: 2^64 - 1, the largest uint64.
    constexpr std::uint64_t kAll = ~std::uint64_t(0);
    struct Case {
        const char* text;
        std::uint64_t largest;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"18446744073709551615", kAll, kAll},
        {"18446744073709551616", kAll, std::nullopt},
        {"99999999999999999999", kAll, std::nullopt},
        {"4000000000000000000", kAll, 4000000000000000000u},
        {"4294967295", 4294967295u, 4294967295u},
        {"4294967296", 4294967295u, std::nullopt},
        {"\t5", 4294967295u, 5},  // a seed reads as a count does
        {" 5", 4294967295u, 5},
        {"５", 4294967295u, 5},
        {"-1", 4294967295u, std::nullopt},
        {"0x10", kAll, std::nullopt},
    };
    // Each case names its own bound, so the same text can pass under one bound and fail under
    // another.
    for (const Case& c : cases) EXPECT_EQ(ParseWholeNumber(c.text, c.largest), c.value) << '"' << c.text << '"';
}

// "i/n" passes only with 1 ≤ i ≤ n and n ≥ 1: "0/4", "5/4" and "1/0" are refused. Blanks around
// either number and full-width digits are read as a count reads them.
TEST(ParseShard, TwoWholeNumbersWithTheFirstInRange) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> index, parts;
    } cases[] = {
        {"1/1", 1, 1},     {"3/4", 3, 4},    {"4/4", 4, 4},     {"２/３", 2, 3}, {" 1 / 2 ", 1, 2}, {"0/4", {}, {}},
        {"5/4", {}, {}},   {"1/0", {}, {}},  {"0/0", {}, {}},   {"1", {}, {}},   {"1/", {}, {}},    {"/2", {}, {}},
        {"1/2/3", {}, {}}, {"-1/2", {}, {}}, {"1.5/2", {}, {}}, {"", {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<Shard> shard = ParseShard(c.text);
        // The presence of a value is asserted first, so *c.index and *c.parts are only read on
        // rows that expect a shard.
        ASSERT_EQ(shard.has_value(), c.index.has_value()) << '"' << c.text << '"';
        // A refused row has nothing more to compare.
        if (!shard) continue;
        EXPECT_EQ(shard->index, *c.index) << c.text;
        EXPECT_EQ(shard->parts, *c.parts) << c.text;
    }
}

// Names are matched without regard to case. "gb18030", "latin1" and "utf-16" are not names of
// either encoding the tool writes.
TEST(ParseEncoding, NamesAndAliasesInAnyCase) {
    for (const char* name : {"gbk", "GBK", "cp936", "CP936", "windows-936", "Windows-936"}) {
        EXPECT_EQ(ParseEncoding(name), Encoding::Gbk) << name;
    }
    for (const char* name : {"utf-8", "UTF-8", "utf8", "Utf8"}) EXPECT_EQ(ParseEncoding(name), Encoding::Utf8) << name;
    // A name that is not known gives an empty optional, which EXPECT_FALSE checks.
    for (const char* name : {"", "latin1", "gb18030", "utf-16", "utf"}) EXPECT_FALSE(ParseEncoding(name)) << name;
    // A terminal's character set, as a locale names it.
    EXPECT_EQ(EncodingOfCharacterSet("UTF-8"), Encoding::Utf8);
    // Exactly "UTF-8" and "GBK" name an encoding here.
    EXPECT_EQ(EncodingOfCharacterSet("GBK"), Encoding::Gbk);
    // Sets that differ from code page 936 somewhere are converted to.
    for (const char* set : {"GB2312", "EUC-CN", "GB18030", "ANSI_X3.4-1968", "ISO-8859-1", "BIG5"}) {
        // GB2312 and GB18030 give no encoding either, though close to GBK, as do ASCII, Latin-1
        // and Big5.
        EXPECT_FALSE(EncodingOfCharacterSet(set)) << set;
    }
}

// DomainProblem gives an empty optional for an acceptable domain and a message otherwise. An empty
// domain, a space, non-ASCII letters and NO-BREAK SPACE pass. C0 controls, DEL, C1 controls and
// line breaks fail, each named by kind and U+ code point.
TEST(DomainProblem, NoLineBreakAndNoControlCharacter) {
    for (const char* good : {"163.com", "", "例子.中国", "a b", "ä.de", "a\u00A0b"}) {
        EXPECT_FALSE(DomainProblem(good)) << good;
    }
    struct Case {
        const char* domain;
        const char* says;
    } bad[] = {
        {"a\r\nb", "line break (U+000D)"},
        {"a\nb", "line break (U+000A)"},
        {"a\u2028b", "line break (U+2028)"},
        {"a\tb", "control character (U+0009)"},
        {"a\x01"
         "c",
         "control character (U+0001)"},
        {"a\x7F", "control character (U+007F)"},
        {"x\u009B2Jy", "control character (U+009B)"},  // a terminal's CSI
        {"a\u0080", "control character (U+0080)"},
        {"a\u009F", "control character (U+009F)"},
        {"a\u0085", "line break (U+0085)"},
    };
    for (const Case& c : bad) {
        const auto problem = DomainProblem(c.domain);
        // The assertion stops the case before an empty optional would be dereferenced on the next
        // line.
        ASSERT_TRUE(problem) << c.domain;
        // Only part of the message is checked, so the words around the kind and code point may
        // change.
        EXPECT_NE(problem->find(c.says), std::string::npos) << *problem;
    }
}

// Collects what UniqueOrder writes, account by account.
struct Collect {
    // Holds every byte written so far, accounts and separators together.
    std::string line;
    void AppendByte(char byte) { line += byte; }
    void Append(std::string_view bytes) { line += bytes; }
    // A window Chinese character arrives as its two bytes, lead then trail.
    void AppendHanzi(unsigned char lead, unsigned char trail) {
        line += static_cast<char>(lead);
        line += static_cast<char>(trail);
    }
};

// The same, handing out room as the line buffers of the tool do.
struct CollectIntoRoom : Collect {
    // Grows the line by the given count of bytes and returns a pointer to that new tail for the
    // writer to fill. Example: line "ab", Take(3) gives size 5 and a pointer to index 2. The
    // pointer is good only until the next growth.
    char* Take(std::size_t bytes) {
        line.resize(line.size() + bytes);
        return &line[line.size() - bytes];
    }
};

// The bytes of the single account at index i, with no separator.
std::string Account(const UniqueOrder& order, std::uint64_t i) {
    Collect out;
    order.Write(i, out);
    return out.line;
}

// For small formats, indices 0 to Capacity-1 give each account once. Counts: a window character
// byte lies in 0xB0..0xDA, 43 values, so one character has 43*43 = 1849 choices. 1 letter, 1
// character and 1 digit give 26*1849*10 = 480740.
TEST(UniqueOrder, EveryAccountOfTheFormatExactlyOnce) {
    struct Format {
        std::int32_t letters, hanzi, digits;
        std::uint64_t accounts;
    } formats[] = {
        {0, 0, 1, 10}, {0, 0, 2, 100}, {1, 0, 1, 260}, {0, 1, 0, 1849}, {3, 0, 0, 17576}, {1, 1, 1, 480740},
    };
    for (const Format& f : formats) {
        // Small formats run with seeds 0, 1 and 2^32-1. The 480740-account format runs with seed 1
        // alone.
        const std::vector<std::uint32_t> seeds =
            f.accounts > 100000 ? std::vector<std::uint32_t>{1u} : std::vector<std::uint32_t>{0u, 1u, 4294967295u};
        for (std::uint32_t seed : seeds) {
            const UniqueOrder order(f.letters, f.hanzi, f.digits, UniqueOrder::KeyFromSeed(seed));
            // Capacity is an optional; here it must hold exactly the count worked out for the
            // format.
            ASSERT_EQ(order.Capacity(), f.accounts);
            std::set<std::string> seen;
            for (std::uint64_t i = 0; i < f.accounts; ++i) {
                const std::string account = Account(order, i);
                // Each Chinese character takes two bytes, so the length is letters + 2*hanzi +
                // digits.
                ASSERT_EQ(account.size(), static_cast<std::size_t>(f.letters + 2 * f.hanzi + f.digits));
                // Checks the layout byte by byte: lowercase letters first, then character bytes in
                // 0xB0..0xDA, then ASCII digits.
                for (std::size_t k = 0; k < account.size(); ++k) {
                    const auto byte = static_cast<unsigned char>(account[k]);
                    if (k < static_cast<std::size_t>(f.letters)) {
                        ASSERT_TRUE(byte >= 'a' && byte <= 'z');
                    } else if (k < static_cast<std::size_t>(f.letters + 2 * f.hanzi)) {
                        ASSERT_TRUE(byte >= 0xB0 && byte <= 0xDA);
                    } else {
                        ASSERT_TRUE(byte >= '0' && byte <= '9');
                    }
                }
                seen.insert(account);
            }
            // The set's size equals the account count only if no account came out twice.
            EXPECT_EQ(seen.size(), f.accounts) << f.letters << "/" << f.hanzi << "/" << f.digits;
        }
    }
}

// WriteRun(first, count, sink, separator) must give the same bytes as Write called once per index
// with the separator after each. The 14-letter row starts at 26^13 - 6, so its 13 accounts cross
// index 26^13. The 3-letter row ends exactly at 17576 = 26^3, its capacity.
TEST(UniqueOrder, ARunIsTheAccountsOneByOne) {
    struct Format {
        std::int32_t letters, hanzi, digits;
        std::uint64_t first, count;
    } formats[] = {{0, 3, 5, 0, 101}, {4, 0, 0, 7, 1000}, {14, 0, 0, 2481152873203736570ull, 13},
                   {0, 0, 1, 3, 7},   {2, 1, 4, 11, 600}, {1, 2, 7, 0, 3},
                   {0, 0, 2, 0, 100}, {3, 0, 0, 17570, 6}};
    for (const Format& f : formats) {
        const UniqueOrder order(f.letters, f.hanzi, f.digits, UniqueOrder::KeyFromSeed(5));
        std::string oneByOne;
        for (std::uint64_t i = f.first; i < f.first + f.count; ++i) oneByOne += Account(order, i) + '\n';
        Collect run;
        // The separator callback runs after every account, the last one included.
        order.WriteRun(f.first, f.count, run, [](Collect& out) { out.line += '\n'; });
        EXPECT_EQ(run.line, oneByOne) << f.letters << "/" << f.hanzi << "/" << f.digits << " from " << f.first;
        CollectIntoRoom intoRoom;
        // The same run into a sink that also offers Take must give identical bytes.
        order.WriteRun(f.first, f.count, intoRoom, [](CollectIntoRoom& out) { out.line += '\n'; });
        EXPECT_EQ(intoRoom.line, oneByOne) << f.letters << "/" << f.hanzi << "/" << f.digits << " from " << f.first;
    }
}

// Capacity is empty once the number of accounts passes 2^64: 26^13 fits, 26^14 does not, nor does
// 26^2 * 1849^6 * 10^5.
TEST(UniqueOrder, FormatsBeyond64BitsAreLargeEnough) {
    EXPECT_EQ(UniqueOrder(13, 0, 0, 0).Capacity(), std::uint64_t(2481152873203736576ull));  // 26^13
    EXPECT_FALSE(UniqueOrder(14, 0, 0, 0).Capacity());                                      // 26^14 > 2^64
    EXPECT_FALSE(UniqueOrder(2, 6, 5, 0).Capacity());
    const UniqueOrder order(20, 0, 0, UniqueOrder::KeyFromSeed(9));
    // Even with no capacity, the first 100000 indices of a 20-letter format must all differ.
    std::set<std::string> seen;
    for (std::uint64_t i = 0; i < 100000; ++i) {
        const std::string account = Account(order, i);
        ASSERT_EQ(account.size(), 20u);
        seen.insert(account);
    }
    EXPECT_EQ(seen.size(), 100000u);
}

TEST(UniqueOrder, FormatsBeyond64BitsHaveAnAccountForEveryIndexBelow2To64) {
    // The numbered tail holds M accounts; index qM + r shares account r's
    // tail, so it must differ from it in the character before the tail.
    struct Format {
        std::int32_t letters, hanzi, digits;
        std::uint64_t tails;  // M
    } formats[] = {
        {14, 0, 0, 2481152873203736576ull},   // 26^13: laps 0..7
        {0, 6, 0, 21611482313284249ull},      // 1849^5: laps 0..853
        {1, 0, 20, 10000000000000000000ull},  // 10^19: laps 0 and 1
    };
    constexpr std::uint64_t kLast = ~std::uint64_t(0);
    for (const Format& f : formats) {
        const UniqueOrder order(f.letters, f.hanzi, f.digits, UniqueOrder::KeyFromSeed(3));
        ASSERT_FALSE(order.Capacity());
        std::set<std::string> seen;
        std::size_t made = 0;
        for (const std::uint64_t r : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(987654321), f.tails - 1}) {
            // (2^64-1 - r)/M is the largest q with q*M + r ≤ 2^64-1, so the index never wraps.
            // Example: for 14 letters, M = 26^13 and r = 0, q runs 0 to 7.
            for (std::uint64_t q = 0; q <= (kLast - r) / f.tails; ++q) {
                seen.insert(Account(order, q * f.tails + r));
                ++made;
            }
        }
        // made counts every index tried; equality with the set's size means no two indices gave
        // one account.
        EXPECT_EQ(seen.size(), made) << f.letters << "/" << f.hanzi << "/" << f.digits;
        // The very last index is an account too.
        EXPECT_EQ(Account(order, kLast).size(), static_cast<std::size_t>(f.letters + 2 * f.hanzi + f.digits));
    }
}

TEST(UniqueOrder, TheSameSeedGivesTheSameAccountsInEveryVersion) {
    // Known answers: these bytes are a promise to the users of --seed. A
    // change here breaks every list they made; it is never to be "updated".
    struct Case {
        std::int32_t letters, hanzi, digits;
        std::uint32_t seed;
        std::vector<std::string> accounts;
    } cases[] = {
        {4, 0, 0, 1, {"hvew", "hgkk", "tuit", "wjws", "dhyw"}},
        {0,
         3,
         5,
         7,
         {"\xC4\xB9\xC1\xC4\xB1\xB7"
          "69301",
          "\xD9\xD5\xB7\xC1\xCF\xD4"
          "03654",
          "\xB0\xCA\xCD\xCA\xC0\xCC"
          "91590"}},
        {20, 0, 0, 1, {"mnowcphhswaywdzdsxrj", "farewdzotmyxlxkiemgy"}},
    };
    // Accounts 0, 1, 2 and so on must be exactly these bytes for the seed given.
    for (const Case& c : cases) {
        const UniqueOrder order(c.letters, c.hanzi, c.digits, UniqueOrder::KeyFromSeed(c.seed));
        for (std::size_t i = 0; i < c.accounts.size(); ++i) EXPECT_EQ(Account(order, i), c.accounts[i]) << i;
    }
    // Far into lists that --offset enters, past the numbered tails of a
    // format beyond 64 bits included.
    struct Far {
        std::int32_t letters, hanzi, digits;
        std::uint32_t seed;
        std::uint64_t index;
        const char* account;
    } far[] = {
        {14, 0, 0, 1, 4000000000000000000ull, "myzsupiwhbbibm"},
        {14, 0, 0, 1, ~std::uint64_t(0), "qxsexwbxkeshjg"},
        {0, 0, 19, 5, 4000000000000000000ull, "2359540963781614944"},
    };
    // Single accounts far into the list, the last index 2^64-1 among them.
    for (const Far& c : far) {
        EXPECT_EQ(Account(UniqueOrder(c.letters, c.hanzi, c.digits, UniqueOrder::KeyFromSeed(c.seed)), c.index),
                  c.account)
            << c.index;
    }
    // Seed 2 must not give seed 1's first account, so the key taken from the seed reaches the
    // order.
    EXPECT_NE(Account(UniqueOrder(4, 0, 0, UniqueOrder::KeyFromSeed(2)), 0), "hvew");
}

// A file read back against a list made in pieces of any size: the verdict,
// and where the file parts from the list, wherever that falls (inside a
// piece, on a piece's edge, past the end of a read).
TEST(ListComparer, FindsWhereTheFileFirstPartsFromTheList) {
    std::string list;
    // "line N\r\n" with N = i % 997 repeats its lines, so a lookup by content could not find the
    // parting point; only position can.
    for (int i = 0; i < 300000; ++i) list += "line " + std::to_string(i % 997) + "\r\n";
    std::string changed = list;
    // Byte 2500000 lies past the first piece of 1 MiB.
    changed[2500000] = '#';
    struct Case {
        const char* name;
        std::string file;
        ListComparer::Verdict verdict;
        std::uint64_t at;
        std::uint64_t extra;
    } cases[] = {
        {"the same", list, ListComparer::Verdict::Same, list.size(), 0},
        {"a byte changed past the first read", changed, ListComparer::Verdict::Differs, 2500000, 0},
        {"a byte changed at the start", "X" + list.substr(1), ListComparer::Verdict::Differs, 0, 0},
        {"short", list.substr(0, 1500001), ListComparer::Verdict::EndsEarly, 1500001, 0},
        {"empty", "", ListComparer::Verdict::EndsEarly, 0, 0},
        {"long", list + "more\r\n", ListComparer::Verdict::GoesOn, list.size(), 6},
    };
    // Pieces of 1 MiB, of 4093 bytes, and the whole list at once, so a parting point falls inside
    // a piece, on a piece's edge or in the only one.
    for (const std::size_t piece : {std::size_t(1) << 20, std::size_t(4093), list.size()}) {
        for (const Case& c : cases) {
            std::FILE* file = std::tmpfile();
            ASSERT_NE(file, nullptr);
            const int fd = fileno(file);
            // The case's bytes are written, then the descriptor is rewound so the comparer reads
            // from the start.
            ASSERT_EQ(write(fd, c.file.data(), c.file.size()), static_cast<ssize_t>(c.file.size()));
            lseek(fd, 0, SEEK_SET);
            // The comparer reads through the descriptor, which stays open until fclose below.
            ListComparer comparer(fd);
            int status = 0;
            // A nonzero status from Take stops the feeding at once.
            for (std::size_t at = 0; at < list.size() && !status; at += piece) {
                status = comparer.Take(std::string_view(list).substr(at, piece));
            }
            // End runs only when every piece was taken without a verdict; it decides whether the
            // file stopped with the list or goes on.
            if (!status) status = comparer.End();
            std::fclose(file);
            const bool same = c.verdict == ListComparer::Verdict::Same;
            // Only Same returns 0; EndsEarly, GoesOn and Differs all return kDiffers.
            EXPECT_EQ(status, same ? 0 : ListComparer::kDiffers) << c.name << ", pieces of " << piece;
            EXPECT_EQ(comparer.verdict(), c.verdict) << c.name << ", pieces of " << piece;
            // at() is the byte offset where file and list part; for Same and GoesOn it is the
            // list's size.
            EXPECT_EQ(comparer.at(), c.at) << c.name << ", pieces of " << piece;
            // For GoesOn, extra() is the bytes past the list's end: 6 for "more\r\n".
            EXPECT_EQ(comparer.extra(), c.extra) << c.name << ", pieces of " << piece;
            if (c.verdict == ListComparer::Verdict::Differs) {
                // found() starts with the file's differing byte and expected() with the list's, at
                // offset at().
                EXPECT_EQ(comparer.found().substr(0, 1), c.file.substr(c.at, 1)) << c.name;
                EXPECT_EQ(comparer.expected().substr(0, 1), list.substr(c.at, 1)) << c.name;
            }
        }
    }
}

// A pattern in a few words: each element as L'x' (a literal), C26 (a class
// of 26), H (the window's Chinese characters), then its count.
std::string Summary(const Pattern& pattern) {
    std::string out;
    for (const PatternElement& e : pattern.elements) {
        if (!out.empty()) out += ' ';
        // A class equal to the window's characters is shown as H, before the general class case
        // would show it as C1849.
        if (e.characters.IsWindowHanzi() && e.isClass) {
            out += "H";
        } else if (e.isClass) {
            out += "C" + std::to_string(e.characters.Size());
        } else {
            std::string utf8;
            AppendUtf8(utf8, e.literal);
            out += "L'" + utf8 + "'";
        }
        // A count of exactly one is left out. A varying count is shown as {least,most}, so "x?"
        // gives {0,1}; a fixed one as {n}.
        if (e.least != 1 || e.most != 1) {
            out += "{" + std::to_string(e.least) + (e.Varies() ? "," + std::to_string(e.most) : "") + "}";
        }
    }
    return out;
}

// Class sizes are unique characters: [A-Z0-9_] is 26+10+1 = 37, and [\d\h] is 10 + 1849 = 1859.
TEST(Pattern, ReadsWhatItSays) {
    struct Case {
        const char* pattern;
        const char* summary;
    } cases[] = {
        {"qa_[a-z]{3}", "L'q' L'a' L'_' C26{3}"},
        {"[A-Z0-9_]{2,4}", "C37{2,4}"},
        {"[张王李]\\h{2}", "C3 H{2}"},
        {"\\d{0,8}x?", "C10{0,8} L'x'{0,1}"},
        {"[a-cb-d]", "C4"},     // each character once
        {"[aaa]", "C1"},        // however often it is named
        {"[\\d\\h]", "C1859"},  // the digits and the window's characters, in a class
        {"\\[\\]\\{\\}\\?\\\\", "L'[' L']' L'{' L'}' L'?' L'\\'"},
        {"[-a-]", "C2"},  // a '-' at either end is itself
        {"[\\-\\]]", "C2"},
        {"a{0}", "L'a'{0}"},
        {"张-章", "L'张' L'-' L'章'"},  // a '-' outside a class is itself
        {"[一-龥]", "C20902"},
    };
    for (const Case& c : cases) {
        const auto parsed = ParsePattern(c.pattern);
        // A refused pattern stops the case before std::get would throw.
        ASSERT_TRUE(std::holds_alternative<Pattern>(parsed)) << c.pattern;
        EXPECT_EQ(Summary(std::get<Pattern>(parsed)), c.summary) << c.pattern;
    }
    // FromCounts(3, 2, 4) must read as three lowercase letters, two window characters and four
    // digits.
    EXPECT_EQ(Summary(Pattern::FromCounts(3, 2, 4)), "C26{3} H{2} C10{4}");
}

// position counts characters from 1, not bytes. U+2028 is reported at 2 though it takes three
// bytes. For TooLong, the three elements take 14, 14 and 17 characters, so the "x" that follows is
// character 46.
TEST(Pattern, RefusesWhatItCannotTakeAndSaysWhere) {
    struct Case {
        const char* pattern;
        PatternError error;
        std::size_t position;  // in characters, from 1
    } cases[] = {
        {"", PatternError::Empty, 1},
        {"ab[cd", PatternError::UnclosedClass, 3},
        {"a[]", PatternError::EmptyClass, 2},
        {"[z-a]", PatternError::ReversedRange, 2},
        {"x{3", PatternError::UnclosedCount, 2},
        {"x{3,}", PatternError::BadCount, 2},
        {"x{a}", PatternError::BadCount, 2},
        {"x{2147483648}", PatternError::BadCount, 2},
        {"x{5,2}", PatternError::ReversedCount, 2},
        {"{2}", PatternError::NothingToRepeat, 1},
        {"?", PatternError::NothingToRepeat, 1},
        {"a{2}{3}", PatternError::NothingToRepeat, 5},
        {"a??", PatternError::NothingToRepeat, 3},
        {"(a)", PatternError::Unsupported, 1},
        {"a|b", PatternError::Unsupported, 2},
        {"a*", PatternError::Unsupported, 2},
        {"a+", PatternError::Unsupported, 2},
        {"a.b", PatternError::Unsupported, 2},
        {"[^a]", PatternError::Unsupported, 2},
        {"a]", PatternError::Unsupported, 2},
        {"\\w", PatternError::UnknownEscape, 2},
        {"[a\\n]", PatternError::UnknownEscape, 4},
        {"ab\\", PatternError::TrailingBackslash, 3},
        {"a\tb", PatternError::ControlCharacter, 2},
        {"a\xe2\x80\xa8", PatternError::ControlCharacter, 2},  // U+2028, a line separator
        {"[ -\xc2\x85]", PatternError::ControlCharacter, 4},   // a range up to U+0085
        {"[~-\xc2\xa1]", PatternError::ControlCharacter, 2},   // a range over U+007F..U+009F
        {"a\xff", PatternError::NotUtf8, 2},
        {"\\h{2147483647}\\d{2147483647}[a-z]{2147483647}x", PatternError::TooLong, 46},
    };
    for (const Case& c : cases) {
        const auto parsed = ParsePattern(c.pattern);
        // A pattern that parsed stops the case before its problem is read.
        ASSERT_TRUE(std::holds_alternative<PatternProblem>(parsed)) << c.pattern;
        const PatternProblem& problem = std::get<PatternProblem>(parsed);
        EXPECT_EQ(problem.error, c.error) << c.pattern;
        EXPECT_EQ(problem.position, c.position) << c.pattern;
    }
}

// Parses, shapes the pattern in the given encoding, then orders it. std::get throws if either step
// refuses, so only valid patterns may be passed.
UniqueOrder UniqueOrderOf(const char* pattern, std::uint32_t seed, Encoding encoding = Encoding::Utf8) {
    return UniqueOrder(std::get<AccountShape>(MakeShape(std::get<Pattern>(ParsePattern(pattern)), encoding)),
                       UniqueOrder::KeyFromSeed(seed));
}

// Sizes: "x[ab]{0,2}" gives 1+2+4 = 7 accounts, "-{1,3}[01]" gives 3*2 = 6, "[张李]9?" gives 2*2 =
// 4.
TEST(UniqueOrder, APatternsWholeSpaceExactlyOnce) {
    struct Case {
        const char* pattern;
        std::vector<std::string> accounts;  // sorted
    } cases[] = {
        {"x[ab]{0,2}", {"x", "xa", "xaa", "xab", "xb", "xba", "xbb"}},
        {"-{1,3}[01]", {"---0", "---1", "--0", "--1", "-0", "-1"}},
        {"[张李]9?", {"张", "张9", "李", "李9"}},
        {"a[b]c", {"abc"}},  // a class of one character takes no place
    };
    for (const Case& c : cases) {
        for (const std::uint32_t seed : {0u, 1u, 77u}) {
            const UniqueOrder order = UniqueOrderOf(c.pattern, seed);
            ASSERT_EQ(order.Capacity(), c.accounts.size()) << c.pattern;
            std::vector<std::string> made;
            for (std::uint64_t i = 0; i < c.accounts.size(); ++i) made.push_back(Account(order, i));
            // Sorting makes the check depend on which accounts appear, not on the seed's order.
            std::sort(made.begin(), made.end());
            EXPECT_EQ(made, c.accounts) << c.pattern << ", seed " << seed;
            // A run writes the same, one by one or into room.
            Collect run;
            order.WriteRun(0, c.accounts.size(), run, [](Collect& out) { out.line += '\n'; });
            CollectIntoRoom room;
            order.WriteRun(0, c.accounts.size(), room, [](CollectIntoRoom& out) { out.line += '\n'; });
            std::string oneByOne;
            for (std::uint64_t i = 0; i < c.accounts.size(); ++i) oneByOne += Account(order, i) + '\n';
            EXPECT_EQ(run.line, oneByOne) << c.pattern;
            EXPECT_EQ(room.line, oneByOne) << c.pattern;
        }
    }
    // Two parts of varying length could spell an account twice: a unique
    // order numbers no such pattern past 2^64, and the tool refuses it.
    EXPECT_EQ(std::get<Pattern>(ParsePattern("a?a?")).VaryingElements(), 2u);
    EXPECT_FALSE(UniqueOrderOf("[a-z]{0,40}", 1).Numbered());
    // The sum 26^0 + … + 26^13 stays below 2^64; with up to 40 letters it does not.
    EXPECT_TRUE(UniqueOrderOf("[a-z]{0,13}", 1).Numbered());
}

// The counts constructor and the same format spelt as a pattern must agree in capacity and in
// every account checked. The pattern is shaped in GBK, the encoding of the window characters'
// bytes.
TEST(UniqueOrder, TheCountsAreTheirPattern) {
    struct Counts {
        std::int32_t letters, hanzi, digits;
    } table[] = {{3, 2, 4}, {0, 3, 5}, {5, 0, 0}, {0, 0, 7}, {14, 0, 0}, {2, 1, 9}};
    for (const Counts& c : table) {
        const std::string pattern = "[a-z]{" + std::to_string(c.letters) + "}\\h{" + std::to_string(c.hanzi) + "}\\d{" +
                                    std::to_string(c.digits) + "}";
        const UniqueOrder counts(c.letters, c.hanzi, c.digits, UniqueOrder::KeyFromSeed(3));
        const UniqueOrder spelt = UniqueOrderOf(pattern.c_str(), 3, Encoding::Gbk);
        EXPECT_EQ(counts.Capacity(), spelt.Capacity()) << pattern;
        for (const std::uint64_t i : {0ull, 1ull, 999ull, 4000000000000000000ull}) {
            // An index past a finite capacity is skipped; a format with no capacity is checked at
            // all four indices.
            if (counts.Capacity() && i >= *counts.Capacity()) continue;
            EXPECT_EQ(Account(counts, i), Account(spelt, i)) << pattern << " at " << i;
        }
    }
}

TEST(UniqueOrder, APatternsListIsTheSameInEveryVersion) {
    // Known answers, as for the counts: never to be "updated".
    struct Case {
        const char* pattern;
        std::uint32_t seed;
        std::vector<std::string> accounts;
    } cases[] = {
        {"qa_[A-Z]{2}-\\d{2,4}", 1, {"qa_BB-8308", "qa_DW-9679", "qa_SF-654"}},
        {"[张王李赵]\\h\\d{3}", 7, {"王防865", "王彰963", "张亮212"}},
        {"user[0-9a-f]{6}", 2, {"user963943", "user10c484", "user1edaf6"}},
    };
    // Known answers for patterns, as for the counts above.
    for (const Case& c : cases) {
        const UniqueOrder order = UniqueOrderOf(c.pattern, c.seed);
        for (std::size_t i = 0; i < c.accounts.size(); ++i) EXPECT_EQ(Account(order, i), c.accounts[i]) << c.pattern;
    }
}

}  // namespace

// The list a run makes, from its options and the facts of the run: a plan
// for a file and, where it differs, one for a terminal; or the refusal.
TEST(ListPlanning, OptionsGiveOnePlanOrTheRefusal) {
    struct Row {
        std::vector<std::string> arguments;
        bool mayBeTerminal;
        // A refusal is matched as a substring of the returned message.
        const char* refusal;  // part of it; null for a plan
        std::uint64_t first, count;
        std::uint32_t seed;  // 99: the run's chosen seed
        bool unique;
        unsigned jobs;  // 7: the run's processors
        Encoding fileEncoding;
        const char* fileDomain;    // the domain's bytes for the file; null for none
        bool terminalPlan;         // a plan of its own for a terminal
        bool fileRefused = false;  // the file's refusal, said once the output is open
    } rows[] = {
        {{}, false, nullptr, 0, 100, 99, false, 7, Encoding::Gbk, nullptr, false},
        {{"-n", "10", "--seed", "5", "--offset", "20", "-j", "2"},
         false,
         nullptr,
         20,
         10,
         5,
         false,
         2,
         Encoding::Gbk,
         nullptr,
         false},
        // Parts of near-equal size: the first 10 % 3 parts have one more.
        {{"-n", "10", "--seed", "5", "--shard", "1/3"},
         false,
         nullptr,
         0,
         4,
         5,
         false,
         7,
         Encoding::Gbk,
         nullptr,
         false},
        {{"-n", "10", "--seed", "5", "--shard", "3/3", "--offset", "100"},
         false,
         nullptr,
         107,
         3,
         5,
         false,
         7,
         Encoding::Gbk,
         nullptr,
         false},
        {{"--unique", "-n", "5"}, false, nullptr, 0, 5, 99, true, 7, Encoding::Gbk, nullptr, false},
        {{"--domain", "例子.com"}, false, nullptr, 0, 100, 99, false, 7, Encoding::Gbk, "\xC0\xFD\xD7\xD3.com", false},
        // A terminal in UTF-8 gets lines of its own; --encoding makes them one.
        {{"--domain", "例子.com"}, true, nullptr, 0, 100, 99, false, 7, Encoding::Gbk, "\xC0\xFD\xD7\xD3.com", true},
        {{"--domain", "例子.com", "--encoding", "utf-8"},
         true,
         nullptr,
         0,
         100,
         99,
         false,
         7,
         Encoding::Utf8,
         "例子.com",
         false},
        // A domain GBK lacks: refused for a file, written to a UTF-8 terminal.
        {{"--domain", "😀.com"}, false, "has no code in GBK", 0, 0, 0, false, 0, Encoding::Gbk, nullptr, false},
        {{"--domain", "😀.com"}, true, nullptr, 0, 100, 99, false, 7, Encoding::Gbk, nullptr, true, true},
        {{"--letters", "0", "--hanzi", "0", "--digits", "0"},
         false,
         "请正确设置账号格式",
         0,
         0,
         0,
         false,
         0,
         Encoding::Gbk,
         nullptr,
         false},
        {{"--pattern", "a?b?", "--unique"}, false, "spelt two ways", 0, 0, 0, false, 0, Encoding::Gbk, nullptr, false},
        {{"--offset", "3"}, false, "--offset needs --seed", 0, 0, 0, false, 0, Encoding::Gbk, nullptr, false},
        {{"--shard", "1/2"}, false, "--shard needs --seed", 0, 0, 0, false, 0, Encoding::Gbk, nullptr, false},
        {{"--verify", "x", "-o", "y", "--seed", "1"},
         false,
         "cannot go with --output",
         0,
         0,
         0,
         false,
         0,
         Encoding::Gbk,
         nullptr,
         false},
        {{"--verify", "x"}, false, "--verify needs --seed", 0, 0, 0, false, 0, Encoding::Gbk, nullptr, false},
        {{"--pattern", "[ab]", "--unique", "-n", "3"},
         false,
         "only 2 different accounts",
         0,
         0,
         0,
         false,
         0,
         Encoding::Gbk,
         nullptr,
         false},
        {{"--pattern", "a", "--unique", "-n", "2"},
         false,
         "only 1 different account,",
         0,
         0,
         0,
         false,
         0,
         Encoding::Gbk,
         nullptr,
         false},
        {{"--seed", "1", "--offset", "18446744073709551615", "-n", "2"},
         false,
         "fewer than the 18446744073709551615",
         0,
         0,
         0,
         false,
         0,
         Encoding::Gbk,
         nullptr,
         false},
    };
    // argv is built as a C program gets it: the program name first, then the row's arguments, then
    // a null pointer.
    for (const Row& row : rows) {
        std::vector<std::string> arguments{"account-generator-cli"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        std::vector<char*> pointers;
        // data() gives the non-const char* that argv needs. arguments is not resized after this,
        // so the pointers stay valid.
        for (std::string& argument : arguments) pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        std::string shown;
        for (const std::string& argument : row.arguments) shown += argument + " ";
        SCOPED_TRACE(shown + (row.mayBeTerminal ? "(to a terminal)" : ""));
        CliOptions options;
        ASSERT_EQ(ParseCommandLine(static_cast<int>(arguments.size()), pointers.data(), options), ParseOutcome::Run);
        RunFacts facts;
        facts.mayBeTerminal = row.mayBeTerminal;
        facts.terminalEncoding = Encoding::Utf8;
        // Rows write 99 and 7 where the run's own seed and processor count are expected.
        facts.chosenSeed = 99;
        facts.processors = 7;
        // PlanList returns either a refusal string or the plans.
        const auto planned = PlanList(options, facts);
        if (row.refusal) {
            ASSERT_TRUE(std::holds_alternative<std::string>(planned));
            EXPECT_NE(std::get<std::string>(planned).find(row.refusal), std::string::npos)
                << std::get<std::string>(planned);
            continue;
        }
        // The message after << is built only on failure, when the value must be the refusal
        // string.
        ASSERT_TRUE(std::holds_alternative<ListPlans>(planned)) << std::get<std::string>(planned);
        const ListPlans& plans = std::get<ListPlans>(planned);
        // forTerminal exists only when a terminal gets lines of its own.
        EXPECT_EQ(plans.forTerminal.has_value(), row.terminalPlan);
        for (const bool terminal : {false, true}) {
            if (terminal && !row.terminalPlan) continue;
            const PlanOrRefusal& each = plans.For(terminal);
            // Here the file's plan is a refusal while the terminal's is a plan.
            if (!terminal && row.fileRefused) {
                EXPECT_TRUE(std::holds_alternative<std::string>(each));
                continue;
            }
            ASSERT_TRUE(std::holds_alternative<ListPlan>(each));
            const ListPlan& plan = std::get<ListPlan>(each);
            // first is the offset plus the earlier shards' sizes. With -n 10 and three parts of 4,
            // 3 and 3, shard 3/3 with --offset 100 starts at 100 + 4 + 3 = 107.
            EXPECT_EQ(plan.first, row.first);
            EXPECT_EQ(plan.count, row.count);
            EXPECT_EQ(plan.seed, row.seed);
            EXPECT_EQ(plan.uniqueKey.has_value(), row.unique);
            EXPECT_EQ(plan.jobs, row.jobs);
            // A terminal plan takes the terminal's encoding, UTF-8 in these facts.
            EXPECT_EQ(plan.encoding, terminal ? Encoding::Utf8 : row.fileEncoding);
            if (!terminal) {
                EXPECT_EQ(plan.domain.has_value(), row.fileDomain != nullptr);
                if (row.fileDomain) {
                    // The domain is compared as bytes in the file's encoding.
                    EXPECT_EQ(*plan.domain, row.fileDomain);
                }
            }
        }
    }
}
