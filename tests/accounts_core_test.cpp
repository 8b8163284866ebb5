// The random source, the fragment generators and the account format, with
// no window: the pump is counted, not run.

#include <gtest/gtest.h>
#ifdef __linux__
#include <time.h>
#endif

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "accounts/account_format.h"
#include "accounts/fragments.h"
#include "accounts/pump.h"
#include "accounts/random.h"
#include "accounts/tick_count.h"
#include "text/cp936.h"

namespace {

int g_pumps = 0;
bool CountPump() { return ++g_pumps, true; }

// A fresh program's random source on a fixed tick, and a counted pump.
class Fresh : public ::testing::Test {
protected:
    void SetUp() override {
        RestoreRandomState({});
        g_pumps = 0;
        SetPumpHook(&CountPump);
    }
    void TearDown() override { SetPumpHook(nullptr); }

    FixedTickCount tick{1000};
};

using Random = Fresh;
using Fragments = Fresh;

TEST_F(Random, KnownSequenceFromStateOne) {
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724}) EXPECT_EQ(NextRandom(), expected);
}

TEST_F(Random, KnownSequenceAfterSeed1000) {
    SeedRandom();
    EXPECT_EQ(CurrentRandomState().generator, 1000u);
    for (int expected : {3304, 8221, 26849, 14038, 1509}) EXPECT_EQ(NextRandom(), expected);
    RestoreRandomState({0, 1000});
    for (int expected : {99, 102, 114}) EXPECT_EQ(RandomInRange(97, 122), expected);
}

TEST_F(Random, SeedsAccumulate) {
    const std::uint32_t seeds[] = {1000, 1332, 1484};
    const std::uint32_t accumulators[] = {332, 484, 788};
    for (int i = 0; i < 3; ++i) {
        SeedRandom();
        EXPECT_EQ(CurrentRandomState().generator, seeds[i]);
        EXPECT_EQ(CurrentRandomState().accumulator, accumulators[i]);
    }
}

TEST_F(Random, TickCountWraps) {
    RestoreRandomState({512, 1});
    tick.Set(0xFFFFFF00u);
    SeedRandom();
    EXPECT_EQ(CurrentRandomState().generator, 256u);
    EXPECT_EQ(CurrentRandomState().accumulator, 612u);
}

TEST_F(Random, ALongRunOfSeedingsIsJumpedOverExactly) {
    // Against seeding one at a time, from starts whose low bytes need from
    // none to all eight of the seedings before the steady step, to past the
    // accumulator's period of 2^24 steady seedings.
    struct Case {
        RandomState start;
        std::uint32_t tick;
    } cases[] = {{{0, 1}, 1000}, {{0, 1}, 156}, {{0, 1}, 0}, {{512, 7}, 0xFFFFFF00u}, {{0xFFFFFFFFu, 1}, 4294967295u}};
    const std::uint64_t checkpoints[] = {0, 1, 2, 7, 8, 9, 1000, (1u << 24) - 1, 1u << 24, (1u << 24) + 9};
    for (const Case& c : cases) {
        tick.Set(c.tick);
        RestoreRandomState(c.start);
        std::uint64_t done = 0;
        for (const std::uint64_t n : checkpoints) {
            for (; done < n; ++done) SeedRandom();
            const RandomState jumped = RandomStateAfterSeedings(c.start, c.tick, n);
            ASSERT_EQ(jumped.accumulator, CurrentRandomState().accumulator) << c.tick << " after " << n;
            ASSERT_EQ(jumped.generator, CurrentRandomState().generator) << c.tick << " after " << n;
        }
        // Once steady, only the number modulo 2^32 counts: 2^32 more seedings
        // of 256 each bring the accumulator round.
        const RandomState steady = RandomStateAfterSeedings(c.start, c.tick, 100);
        EXPECT_EQ(RandomStateAfterSeedings(c.start, c.tick, 100 + (std::uint64_t(1) << 32)).accumulator,
                  steady.accumulator);
        EXPECT_EQ(RandomStateAfterSeedings(c.start, c.tick, ~std::uint64_t(0)).accumulator,
                  RandomStateAfterSeedings(c.start, c.tick, 0xFFFFFFFFu).accumulator);
    }
}

TEST(RandomThreads, EachThreadDrawsItsOwnSequence) {
    RestoreRandomState({0, 1});
    std::thread other([] {
        RestoreRandomState({0, 1000});
        for (int i = 0; i < 1000; ++i) NextRandom();
    });
    other.join();
    EXPECT_EQ(NextRandom(), 41);  // this thread's sequence from state 1, untouched
}

TEST_F(Random, RangeRules) {
    struct Case {
        std::int32_t lo, hi;              // the call
        std::int32_t sameAsLo, sameAsHi;  // behaves as this one
        bool steps;
    } cases[] = {
        {10, 1, 1, 10, true},
        {-7, 3, 0, 3, true},
        {-5, -1, 0, 0, false},
        {5, 5, 5, 5, false},
        {0, 2147483647, 0, 2147483647, true},
    };
    for (const Case& c : cases) {
        RestoreRandomState({0, 12345});
        const std::int32_t got = RandomInRange(c.lo, c.hi);
        const RandomState after = CurrentRandomState();
        RestoreRandomState({0, 12345});
        EXPECT_EQ(got, RandomInRange(c.sameAsLo, c.sameAsHi)) << c.lo << ".." << c.hi;
        EXPECT_EQ(after.generator, CurrentRandomState().generator);
        EXPECT_EQ(after.generator != 12345u, c.steps);
    }
    // The full range yields the raw draw; the default bounds are the full range.
    RestoreRandomState({0, 1});
    EXPECT_EQ(RandomInRange(0, 2147483647), 41);
    EXPECT_EQ(RandomInRange(), 18467);
    for (int i = 0; i < 10000; ++i) EXPECT_LE(RandomInRange(0, 100000), 32767);
}

TEST(RandomClock, AFixedCountHoldsForItsScopeOnly) {
    const auto seedFromFresh = [] {
        RestoreRandomState({});
        SeedRandom();
        return CurrentRandomState().generator;  // the count read, as the accumulator was 0
    };
    {
        const FixedTickCount outer(1000);
        {
            const FixedTickCount inner(5);
            EXPECT_EQ(seedFromFresh(), 5u);
        }
        EXPECT_EQ(seedFromFresh(), 1000u);
    }
    // The clock again: read between two readings of it.
    const std::uint32_t before = MonotonicTickCount();
    const std::uint32_t seed = seedFromFresh();
    const std::uint32_t after = MonotonicTickCount();
    EXPECT_LE(seed - before, after - before) << seed << " outside " << before << " .. " << after;
}

#ifdef __linux__  // Windows' tick count is the system's own counter
TEST(RandomClock, TickSourceCountsMilliseconds) {
    // The tick count is the monotonic clock in milliseconds, read coarsely:
    // never ahead of a fine reading taken after it, and behind one taken
    // before it by no more than the coarse clock's lag (a few of its steps;
    // 100 ms is far more than any). A clock that stands still falls behind
    // over 300 ms; one that counts in microseconds runs far ahead.
    constexpr std::uint32_t kMostLag = 100;
    const auto fineMs = [] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000);
    };
    for (int reading = 0; reading < 2; ++reading) {
        const std::uint32_t before = fineMs();
        const std::uint32_t tick = MonotonicTickCount();
        const std::uint32_t after = fineMs();
        // In modular arithmetic, as the counts wrap: tick within [before - lag, after].
        EXPECT_LE(static_cast<std::uint32_t>(tick - (before - kMostLag)), after - (before - kMostLag))
            << tick << " outside " << before << " - " << kMostLag << " .. " << after;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
}
#endif

TEST_F(Fragments, FixedTickExample) {
    const Text letters = RandomLetters(3);
    const Text hanzi = RandomHanzi(2);
    const Text digits = RandomDigits(4);
    EXPECT_EQ(letters.view(), "cfr");
    EXPECT_EQ(hanzi.view(), "\xD8\xB7\xDA\xCD");
    EXPECT_EQ(DecodeCp936(hanzi.view()), u"胤谕");
    EXPECT_EQ(digits.view(), "4862");
    EXPECT_EQ(g_pumps, 3 + 2 + 4);
}

TEST_F(Fragments, CountsBelowOneSeedButMakeNothing) {
    for (std::int32_t count : {0, -1, -2147483647 - 1}) {
        for (auto generate : {&RandomLetters, &RandomHanzi, &RandomDigits}) {
            const RandomState before = CurrentRandomState();
            EXPECT_TRUE(generate(count).empty());
            const RandomState after = CurrentRandomState();
            EXPECT_NE(after.accumulator, before.accumulator);             // seeded once
            EXPECT_EQ(after.generator, tick.Get() + before.accumulator);  // and nothing drawn
        }
    }
    EXPECT_EQ(g_pumps, 0);
}

TEST_F(Fragments, OnePumpPerCharacter) {
    EXPECT_EQ(RandomLetters(1).size(), 1u);
    EXPECT_EQ(g_pumps, 1);
    EXPECT_EQ(RandomHanzi(1).size(), 2u);
    EXPECT_EQ(g_pumps, 2);
    EXPECT_EQ(RandomDigits(1000).size(), 1000u);
    EXPECT_EQ(g_pumps, 1002);
}

TEST_F(Fragments, OnlyTheirOwnCharacters) {
    for (int i = 0; i < 20; ++i) {
        tick.Set(tick.Get() + 7);
        const Text letters = RandomLetters(500);
        const Text digits = RandomDigits(500);
        for (unsigned char c : letters.view()) ASSERT_TRUE(c >= 'a' && c <= 'z');
        for (unsigned char c : digits.view()) ASSERT_TRUE(c >= '0' && c <= '9');
    }
}

TEST_F(Fragments, HanziAreTheGb2312Block) {
    // Every pair of the block is one defined ideograph.
    for (unsigned lead = 0xB0; lead <= 0xDA; ++lead) {
        for (unsigned trail = 0xB0; trail <= 0xDA; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::u16string c = DecodeCp936(std::string_view(pair, 2));
            ASSERT_EQ(c.size(), 1u);
            EXPECT_TRUE(c[0] >= 0x4E00 && c[0] <= 0x9FFF) << std::hex << lead << trail;
        }
    }
    EXPECT_EQ(DecodeCp936("\xB0\xB0"), u"\u978D");
    EXPECT_EQ(DecodeCp936("\xDA\xDA"), u"\u8C2E");
    // A long draw yields only such pairs, and all 1849 of them.
    std::set<std::string> seen;
    for (int round = 0; round < 200 && seen.size() < 1849; ++round) {
        tick.Set(tick.Get() + 13);
        const Text hanzi = RandomHanzi(5000);
        ASSERT_EQ(hanzi.size(), 10000u);
        for (std::size_t i = 0; i < hanzi.size(); i += 2) {
            ASSERT_TRUE(hanzi[i] >= 0xB0 && hanzi[i] <= 0xDA && hanzi[i + 1] >= 0xB0 && hanzi[i + 1] <= 0xDA);
            seen.insert(std::string(hanzi.view().substr(i, 2)));
        }
    }
    EXPECT_EQ(seen.size(), 1849u);
}

// The three count boxes as the check reads them, with every read recorded.
struct CountBoxes {
    std::vector<std::string> texts;  // what box i holds
    std::vector<int> reads;

    FormatVerdict Check() {
        return CheckFormat([this](int box, Text& out) {
            reads.push_back(box);
            out = Text::FromBytes(texts[static_cast<std::size_t>(box)]);
            return true;
        });
    }
    int ReadsOf(int box) const { return static_cast<int>(std::count(reads.begin(), reads.end(), box)); }
};

TEST(AccountFormat, BlankExactlyWhenEveryCountIsEmptyOrZero) {
    const char* const texts[] = {"", "0", "00", " 0", "+0", "\xA3\xB0", "abc"};
    for (const char* a : texts) {
        for (const char* b : texts) {
            for (const char* c : texts) {
                CountBoxes boxes{{a, b, c}, {}};
                auto blank = [](std::string_view t) { return t.empty() || t == "0"; };
                const FormatVerdict expected =
                    blank(a) && blank(b) && blank(c) ? FormatVerdict::Blank : FormatVerdict::Valid;
                EXPECT_EQ(boxes.Check(), expected) << '"' << a << "\" \"" << b << "\" \"" << c << '"';
            }
        }
    }
}

TEST(AccountFormat, StopsAtTheFirstBoxThatDiffers) {
    // A box that no pattern can match ends every test at that box: the boxes
    // to its right are never read.
    CountBoxes first{{"3", "", ""}, {}};
    EXPECT_EQ(first.Check(), FormatVerdict::Valid);
    EXPECT_EQ(first.ReadsOf(1) + first.ReadsOf(2), 0);
    CountBoxes second{{"", "3", ""}, {}};
    EXPECT_EQ(second.Check(), FormatVerdict::Valid);
    EXPECT_EQ(second.ReadsOf(2), 0);
    // A blank format is settled by the first test that fits it: each box once.
    CountBoxes blank{{"", "", ""}, {}};
    EXPECT_EQ(blank.Check(), FormatVerdict::Blank);
    EXPECT_EQ(blank.reads, (std::vector<int>{0, 1, 2}));
}

TEST(AccountFormat, AnUnreadableBoxEndsTheCheck) {
    int reads = 0;
    EXPECT_EQ(CheckFormat([&](int, Text&) { return ++reads, false; }), FormatVerdict::Unreadable);
    EXPECT_EQ(reads, 1);
}

TEST(AccountFormat, Lines) {
    const Text account = Text::FromBytes("ab1");
    const Text domain = Text::FromBytes("163.com");
    EXPECT_EQ(AccountLine(account, nullptr).view(), "ab1\r\n");
    EXPECT_EQ(AccountLine(account, &domain).view(), "ab1@163.com\r\n");
    const Text none;
    EXPECT_EQ(AccountLine(Text(), &none).view(), "@\r\n");
}

}  // namespace
