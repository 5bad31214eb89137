// The random generator: its reference sequences, the range mapping of
// random_int, and the automatic seeding at first use.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "runtime/random.h"

namespace {

uint32_t rawStep() { return static_cast<uint32_t>(random_int(-1)); }

TEST(RandomReference, FirstFiveStepOutputsAfterSeedZero) {
    random_seed(0);
    const uint32_t expected[] = {0x8B910D61u, 0xC8AFE081u, 0xA90E502Fu, 0x60EE47BFu,
                                 0x3C73645Bu};
    for (uint32_t want : expected) EXPECT_EQ(rawStep(), want);
}

TEST(RandomReference, EightDrawsOfZeroToNinetyNineAfterSeedZero) {
    random_seed(0);
    const int expected[] = {54, 78, 66, 37, 23, 62, 63, 42};
    for (int want : expected) EXPECT_EQ(random_int(99), want);
}

TEST(RandomReference, FirstStepOutputAfterSeed12345) {
    random_seed(12345);
    EXPECT_EQ(rawStep(), 0x47752D85u);
}

TEST(RandomReference, SeedingAgainRestartsTheSequence) {
    random_seed(0);
    rawStep();
    rawStep();
    random_seed(0);
    EXPECT_EQ(rawStep(), 0x8B910D61u);
}

// random_int(max) is the upper word of step * (max + 1): checked against the
// raw steps of the same seed, across the sizes where a modulo or a float
// scaling would give other values.
TEST(RandomRange, IsUpperWordOfStepTimesCount) {
    const int32_t maxima[] = {0, 1, 2, 9, 99, 1000, 65535, 1 << 30, INT32_MAX, -2};
    for (int32_t max : maxima) {
        random_seed(777);
        std::vector<uint32_t> raw;
        for (int k = 0; k < 50; ++k) raw.push_back(rawStep());
        random_seed(777);
        uint32_t n = static_cast<uint32_t>(max) + 1u;
        for (uint32_t r : raw) {
            uint32_t want = static_cast<uint32_t>((static_cast<uint64_t>(r) * n) >> 32);
            ASSERT_EQ(static_cast<uint32_t>(random_int(max)), want) << "max " << max;
        }
    }
}

TEST(RandomRange, ZeroAlwaysGivesZero) {
    random_seed(3);
    for (int k = 0; k < 10000; ++k) ASSERT_EQ(random_int(0), 0);
}

TEST(RandomRange, OneGivesBothZeroAndOneAndNothingElse) {
    random_seed(4);
    int counts[2] = {0, 0};
    for (int k = 0; k < 10000; ++k) {
        int32_t v = random_int(1);
        ASSERT_TRUE(v == 0 || v == 1) << v;
        ++counts[v];
    }
    EXPECT_GT(counts[0], 4500);
    EXPECT_GT(counts[1], 4500);
}

TEST(RandomRange, EveryValueAppearsAboutEquallyOften) {
    random_seed(5);
    const int draws = 100000, buckets = 10;
    int counts[buckets] = {};
    for (int k = 0; k < draws; ++k) {
        int32_t v = random_int(buckets - 1);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, buckets);
        ++counts[v];
    }
    // Chi-square with 9 degrees of freedom: above 27.9 happens once in a
    // thousand for a uniform source.
    double chi = 0;
    for (int c : counts) {
        double d = c - draws / double(buckets);
        chi += d * d / (draws / double(buckets));
    }
    EXPECT_LT(chi, 27.9);
}

TEST(RandomRange, BothEndsOfZeroToNinetyNineAreReached) {
    random_seed(6);
    bool low = false, high = false;
    for (int k = 0; k < 20000; ++k) {
        int32_t v = random_int(99);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 99);
        low |= v == 0;
        high |= v == 99;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
}

// The first draws of a program started `startMs` into the clock, the
// generator unseeded as at its start.
std::vector<uint32_t> firstDrawsAt(uint32_t startMs) {
    headless::reset();
    headless::advance(startMs);
    random_reset();
    std::vector<uint32_t> out;
    for (int k = 0; k < 4; ++k) out.push_back(rawStep());
    return out;
}

TEST(RandomAutoSeed, FirstUseSeedsWithThreadIdXorClock) {
    for (uint32_t clock : {0u, 1u, 1234567u}) {
        SCOPED_TRACE(clock);
        const std::vector<uint32_t> drawn = firstDrawsAt(clock);
        random_seed(plat::thread_id() ^ clock);
        for (uint32_t want : drawn) EXPECT_EQ(rawStep(), want);
    }
}

TEST(RandomAutoSeed, DifferentStartTimesGiveDifferentSequences) {
    EXPECT_EQ(firstDrawsAt(500), firstDrawsAt(500));
    EXPECT_NE(firstDrawsAt(0), firstDrawsAt(1234567));
    EXPECT_NE(firstDrawsAt(1000), firstDrawsAt(1001));
}

}  // namespace
