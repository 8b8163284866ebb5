// Passwords under rules: the rules as sites write them, the count of the
// passwords they allow (against counting every string), and drawing with
// every allowed password as likely as any other.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "cli/engine/password_hash.h"
#include "cli/engine/password_maker.h"
#include "cli/engine/password_rules.h"
#include "cli/engine/password_stream.h"
#include "text/cp936.h"

namespace {

// Returns the parsed rules. On a refusal it records a non-fatal failure with the error's number
// and text, then returns default rules so the test goes on.
PasswordRules Rules(std::string_view text) {
    auto parsed = ParsePasswordRules(text);
    if (const auto* problem = std::get_if<RulesProblem>(&parsed)) {
        ADD_FAILURE() << text << ": refused, " << static_cast<int>(problem->error) << " " << problem->what;
        return {};
    }
    return std::get<PasswordRules>(parsed);
}

// Make gives nothing when the rules are too complex to count; the exception then fails whichever
// test called this.
PasswordMaker Maker(std::string_view text, Encoding encoding = Encoding::Utf8) {
    auto maker = PasswordMaker::Make(Rules(text), encoding);
    if (!maker) throw std::runtime_error("rules too complex to count");
    return *maker;
}

// Every string of the rules' characters and lengths that keeps them, counted
// one by one.
std::uint64_t CountByHand(const PasswordRules& rules, const PasswordMaker& maker) {
    // The alphabet is every code point in the allowed ranges, both ends included. The required
    // classes appear in allowed too, as the syntax test shows.
    std::u32string alphabet;
    for (const auto& [from, to] : rules.allowed) {
        for (char32_t c = from; c <= to; ++c) alphabet += c;
    }
    std::uint64_t count = 0;
    std::u32string password;
    // Walks every string up to maxLength depth first and counts each one of at least minLength
    // that Keeps accepts. For allowed [ab] with lengths 1 to 4 it visits 31 strings and counts 2 +
    // 4 + 8 + 16 = 30.
    std::function<void()> extend = [&] {
        if (password.size() >= rules.minLength && maker.Keeps(password)) ++count;
        // Stops growing at maxLength, after the string of that length has been counted.
        if (password.size() == rules.maxLength) return;
        for (const char32_t c : alphabet) {
            password += c;
            extend();
            password.pop_back();
        }
    };
    extend();
    return count;
}

TEST(PasswordRules, TheSyntaxSitesPublish) {
    const PasswordRules rules = Rules(
        "minlength: 8; maxlength: 12; required: lower; required: upper, digit; allowed: [-_!]; "
        "max-consecutive: 2;");
    EXPECT_EQ(rules.minLength, 8u);
    EXPECT_EQ(rules.maxLength, 12u);
    ASSERT_EQ(rules.required.size(), 2u);
    // Classes in one required line merge into ranges sorted by code point, so digits come before
    // upper case.
    EXPECT_EQ(rules.required[1], (CharacterRanges{{U'0', U'9'}, {U'A', U'Z'}}));
    // allowed is the union of the listed set and the required classes, sorted: '!' 0x21, '-' 0x2D,
    // digits, upper case, '_' 0x5F, lower case.
    EXPECT_EQ(rules.allowed,
              (CharacterRanges{{U'!', U'!'}, {U'-', U'-'}, {U'0', U'9'}, {U'A', U'Z'}, {U'_', U'_'}, {U'a', U'z'}}));
    EXPECT_EQ(rules.maxConsecutive, std::optional<std::size_t>(2));
    // Names in any case, sets with ']' and ';' in them, look-alikes left out.
    const PasswordRules other = Rules("MinLength: 4; Allowed: [];,]; Required: DIGIT; excluded: look-alikes");
    // Given only one length, the other takes its value; likewise maxlength: 10 alone gives
    // minLength 10 below.
    EXPECT_EQ(other.maxLength, 4u);
    // The set [];,] holds ']', ';' and ','. With look-alikes excluded, the digits keep only 3, 4,
    // 6, 7 and 9.
    EXPECT_EQ(other.allowed,
              (CharacterRanges{{U',', U','}, {U'3', U'4'}, {U'6', U'7'}, {U'9', U'9'}, {U';', U';'}, {U']', U']'}}));
    // Without allowed or required: ascii-printable.
    EXPECT_EQ(Rules("maxlength: 10").allowed, (CharacterRanges{{0x20, 0x7E}}));
    EXPECT_EQ(Rules("maxlength: 10").minLength, 10u);
}

TEST(PasswordRules, Refusals) {
    const struct {
        const char* rules;
        RulesError error;
        const char* what;
    } cases[] = {
        {"minlength 8", RulesError::Syntax, "minlength 8"},
        {"minlength:", RulesError::Syntax, "minlength:"},
        {"length: 8", RulesError::UnknownName, "length"},
        {"required: lowercase", RulesError::UnknownClass, "lowercase"},
        {"required: digit, [ab", RulesError::UnclosedSet, ""},
        {"allowed: [a\tb]", RulesError::BadCharacter, "U+0009"},
        {"allowed: [\xF0\x9F\x98\x80]", RulesError::BadCharacter, "U+1F600"},
        {"minlength: 0", RulesError::BadNumber, "minlength: 0"},
        {"maxlength: 1025", RulesError::BadNumber, "maxlength: 1025"},
        {"max-consecutive: x", RulesError::BadNumber, "max-consecutive: x"},
        {"minlength: 9; maxlength: 8", RulesError::LengthsReversed, "9 > 8"},
    };
    // Each case must be refused with its error, and what must contain the given text. The empty
    // text of the unclosed set matches any what, since find of an empty string gives 0.
    for (const auto& c : cases) {
        const auto parsed = ParsePasswordRules(c.rules);
        ASSERT_TRUE(std::holds_alternative<RulesProblem>(parsed)) << c.rules;
        EXPECT_EQ(std::get<RulesProblem>(parsed).error, c.error) << c.rules;
        EXPECT_NE(std::get<RulesProblem>(parsed).what.find(c.what), std::string::npos)
            << c.rules << ": " << std::get<RulesProblem>(parsed).what;
    }
}

TEST(PasswordCount, AgreesWithCountingEveryString) {
    // These rule sets are small enough for CountByHand to walk every string. They cover length
    // ranges, several required sets, overlapping ones and max-consecutive.
    for (const char* rules : {
             "minlength: 2; maxlength: 2; allowed: [abc]", "minlength: 1; maxlength: 4; allowed: [ab]",
             "minlength: 2; maxlength: 3; required: [ab]; required: [12]; allowed: [x]",
             "minlength: 3; maxlength: 5; allowed: [ab]; max-consecutive: 1",
             "minlength: 1; maxlength: 5; required: [ab]; required: [bc]; allowed: [d]; max-consecutive: 2",
             "minlength: 4; maxlength: 4; required: [a]; required: [b]; required: [c]; allowed: [de]",
             "minlength: 2; maxlength: 2; required: [a]; required: [b]; required: [c]",  // none
         }) {
        const PasswordRules parsed = Rules(rules);
        const PasswordMaker maker = Maker(rules);
        const std::uint64_t byHand = CountByHand(parsed, maker);
        // Count is a BigCount, so the hand count is wrapped to compare, and Decimal prints it on a
        // mismatch.
        EXPECT_EQ(maker.Count(), BigCount(byHand)) << rules << ": " << maker.Count().Decimal();
    }
}

TEST(PasswordCount, TheDefaultRulesAndTheirEntropy) {
    // 16 of 50 characters (24 lower, 21 upper, 5 digits without look-alikes),
    // each kind present: by inclusion and exclusion.
    const PasswordMaker maker = Maker(kDefaultPasswordRules);
    const auto power = [](long double base) { return std::pow(base, 16.0L); };
    // All 50^16 strings, less those without upper case (29 characters left), without lower case
    // (26) or without digits (45). Then add back those with only digits (5), only upper case (21)
    // or only lower case (24). Strings with none of the three number 0^16 = 0.
    const long double count = power(50) - power(29) - power(26) - power(45) + power(5) + power(21) + power(24);
    EXPECT_NEAR(maker.Entropy(), static_cast<double>(std::log2(count)), 1e-9);
    EXPECT_NEAR(maker.Entropy(), 90.006, 0.001);
    // Each of these characters takes one byte in UTF-8, so 16 characters need 16 bytes.
    EXPECT_EQ(maker.MostBytes(), 16u);
    // Large counts in full.
    EXPECT_EQ(Maker("minlength: 20; maxlength: 20; allowed: digit").Count().Decimal(), "100000000000000000000");
}

// A fixed stream, so that the test draws the same every run.
PasswordKey TestKey() { return PasswordKeyFromSeed(12345); }

// Each draw opens the stream at place i under the same key, so the tally is the same on every run.
// Draw writes at most MostBytes bytes and returns how many, and substr keeps just those.
std::map<std::string, int> Tally(const PasswordMaker& maker, int draws) {
    const PasswordKey key = TestKey();
    const PasswordKey overflow = OverflowKey(key);
    std::map<std::string, int> seen;
    std::string password(maker.MostBytes(), '\0');
    for (int i = 0; i < draws; ++i) {
        PasswordStream random(key, overflow, static_cast<std::uint64_t>(i));
        seen[password.substr(0, maker.Draw(random, password.data()))]++;
    }
    return seen;
}

// Passwords never drawn each add (0 - e)^2 / e = e, hence the last term. For 20000 draws over 9
// outcomes, e is about 2222.2.
double ChiSquare(const std::map<std::string, int>& seen, int draws, std::size_t outcomes) {
    const double expected = static_cast<double>(draws) / static_cast<double>(outcomes);
    double sum = 0;
    for (const auto& [password, count] : seen) sum += (count - expected) * (count - expected) / expected;
    return sum + expected * static_cast<double>(outcomes - seen.size());
}

TEST(PasswordDraw, EveryAllowedPasswordAsLikely) {
    // The outcomes are 3 × 3 = 9, then 2 + 4 + 8 = 14. With max-consecutive 1, only the two
    // alternating strings of lengths 6, 7 and 8 are allowed, 6 in all. Finally, x, y and z once
    // each in three places give 3! = 6.
    const struct {
        const char* rules;
        std::size_t outcomes;
        double limit;  // chi-square at p = 0.001 for outcomes - 1 degrees of freedom
    } cases[] = {
        {"minlength: 2; maxlength: 2; allowed: [abc]", 9, 26.12},
        // Lengths as often as they have passwords: 2 of 1, 4 of 2, 8 of 3.
        {"minlength: 1; maxlength: 3; allowed: [ab]", 14, 34.53},
        // Few tries keep these: drawn character by character.
        {"minlength: 6; maxlength: 8; allowed: [ab]; max-consecutive: 1", 6, 20.52},
        {"minlength: 3; maxlength: 3; required: [x]; required: [y]; required: [z]; allowed: lower, upper, digit", 6,
         20.52},
    };
    for (const auto& c : cases) {
        const PasswordMaker maker = Maker(c.rules);
        ASSERT_EQ(maker.Count(), BigCount(c.outcomes)) << c.rules;
        const int draws = 20000;
        const auto seen = Tally(maker, draws);
        EXPECT_EQ(seen.size(), c.outcomes) << c.rules;
        EXPECT_LT(ChiSquare(seen, draws, c.outcomes), c.limit) << c.rules;
        for (const auto& [password, count] : seen) {
            std::u32string characters;
            // All these outcomes are ASCII, so each byte is one character.
            for (const char ch : password) characters += static_cast<char32_t>(ch);
            EXPECT_TRUE(maker.Keeps(characters)) << password;
        }
    }
}

TEST(PasswordDraw, TheDefaultRulesKeptByEveryPassword) {
    const PasswordMaker maker = Maker(kDefaultPasswordRules);
    // With about 2^90 possible passwords, 2000 draws are expected to differ, so each count is 1.
    for (const auto& [password, count] : Tally(maker, 2000)) {
        ASSERT_EQ(password.size(), 16u);
        std::u32string characters(password.begin(), password.end());
        EXPECT_TRUE(maker.Keeps(characters)) << password;
        EXPECT_EQ(password.find_first_of("0Oo1lI|5S2Z8B"), std::string::npos) << password;
        EXPECT_EQ(count, 1) << password;
    }
}

TEST(PasswordDraw, OnePlaceOnePasswordUnderAKey) {
    const PasswordMaker maker = Maker(kDefaultPasswordRules, Encoding::Gbk);
    const auto draw = [&](const PasswordKey& key, std::uint64_t place) {
        std::string password(maker.MostBytes(), '\0');
        const PasswordKey overflow = OverflowKey(key);
        PasswordStream random(key, overflow, place);
        password.resize(maker.Draw(random, password.data()));
        return password;
    };
    // The same key and place give the same password, while a different place or seed gives
    // another.
    EXPECT_EQ(draw(PasswordKeyFromSeed(1), 7), draw(PasswordKeyFromSeed(1), 7));
    EXPECT_NE(draw(PasswordKeyFromSeed(1), 7), draw(PasswordKeyFromSeed(1), 8));
    EXPECT_NE(draw(PasswordKeyFromSeed(1), 7), draw(PasswordKeyFromSeed(2), 7));
}

TEST(PasswordDraw, ChineseCharactersInEachEncoding) {
    const PasswordMaker utf8 = Maker("minlength: 4; maxlength: 4; allowed: [汉字]", Encoding::Utf8);
    const PasswordMaker gbk = Maker("minlength: 4; maxlength: 4; allowed: [汉字]", Encoding::Gbk);
    // 汉 and 字 take three bytes each in UTF-8 and two in code page 936, so four of them need 12 and
    // 8 bytes.
    EXPECT_EQ(utf8.MostBytes(), 12u);
    EXPECT_EQ(gbk.MostBytes(), 8u);
    std::string password(gbk.MostBytes(), '\0');
    const PasswordKey key = TestKey(), overflow = OverflowKey(key);
    PasswordStream random(key, overflow, 0);
    password.resize(gbk.Draw(random, password.data()));
    // Converted back to UTF-8, the GBK password has the 12 bytes of four such characters.
    EXPECT_EQ(Cp936ToUtf8(password).size(), 12u);
    // Every character code page 936 writes that shows: ASCII from the space, the euro sign, and
    // the two-byte characters but the ideographic space and the user-defined ones.
    EXPECT_EQ(Maker("allowed: unicode; minlength: 1; maxlength: 1").Count().Decimal(), "21886");
}

}  // namespace

namespace {

TEST(PasswordHash, EveryMethodInItsOwnFormWithAFreshSalt) {
    const struct {
        const char* name;
        const char* prefix;
    } methods[] = {{"yescrypt", "$y$"}, {"sha512crypt", "$6$"}, {"bcrypt", "$2b$"}, {"argon2id", "$argon2id$"}};
    // For each method, the hash must start with its prefix (rfind at 0), and two hashes of one
    // password must differ. It must also match that password but not the password with its last
    // character dropped.
    for (const auto& m : methods) {
        const auto method = ParseHashMethod(m.name);
        ASSERT_TRUE(method) << m.name;
        const std::optional<std::string> first = HashPassword(*method, "p4ssw0rd,\"汉字");
        const std::optional<std::string> second = HashPassword(*method, "p4ssw0rd,\"汉字");
        ASSERT_TRUE(first && second) << m.name;
        EXPECT_EQ(first->rfind(m.prefix, 0), 0u) << *first;
        EXPECT_NE(*first, *second) << m.name << ": the same salt twice";
        EXPECT_TRUE(HashMatches(*first, "p4ssw0rd,\"汉字")) << *first;
        EXPECT_FALSE(HashMatches(*first, "p4ssw0rd,\"汉")) << *first;
    }
    // Unknown methods are refused, and so are names in upper case.
    EXPECT_FALSE(ParseHashMethod("md5"));
    EXPECT_FALSE(ParseHashMethod("YESCRYPT"));
}

}  // namespace
