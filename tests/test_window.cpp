// Timing and the network probe on the headless platform's virtual clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_pace.h"
#include "platform/headless/headless.h"
#include "runtime/network.h"
#include "runtime/window.h"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
};

TEST_F(WindowTest, DelaySleepsItsArgumentAndNothingForNegativeValues) {
    struct { int ms; uint32_t advance; } cases[] = {{16, 16}, {1, 1}, {0, 0}, {-1, 0}, {-1000, 0}};
    for (const auto& c : cases) {
        uint32_t before = elapsed_ms();
        delay_ms(c.ms);
        EXPECT_EQ(elapsed_ms() - before, c.advance) << c.ms;
    }
}

TEST_F(WindowTest, ElapsedFollowsThePlatformClock) {
    EXPECT_EQ(elapsed_ms(), headless::now());
    headless::advance(250);
    EXPECT_EQ(elapsed_ms(), headless::now());
}

TEST_F(WindowTest, EventWithNothingPendingReturnsZeroAfterItsTimeout) {
    uint32_t before = elapsed_ms();
    EXPECT_EQ(window_event(1), 0);
    EXPECT_EQ(elapsed_ms() - before, 1u);
    EXPECT_EQ(window_event(0), 0);
    EXPECT_EQ(elapsed_ms() - before, 1u);
}

TEST_F(WindowTest, NetworkProbeFollowsThePlatform) {
    EXPECT_EQ(network_init(), 1);
    network_shutdown();
    headless::set_offline(true);
    EXPECT_EQ(network_init(), 0);
    network_shutdown();
}

// Frames of 16 ms from time 0; each entry is when a key cut that frame short,
// in ms after the frame began, or -1 for a frame no key cut.
TEST(FramePace, KeysActAtOnceAndTheFramesKeepTheirPace) {
    struct Case {
        const char* what;
        std::vector<int64_t> cutAfterMs;
        int64_t endMs;   // when the last frame ends
        int64_t owedMs;  // what the next frame still owes
    } cases[] = {
        {"no keys", {-1, -1, -1}, 48, 0},
        {"one key: the next frame sleeps the rest", {2, -1, -1}, 48, 0},
        {"a key as the frame ends owes nothing", {16, -1}, 32, 0},
        {"a key in a lengthened frame owes one frame at most", {2, 3, -1}, 37, 0},
        {"the debt waits for a frame no key cuts", {2, 3}, 5, 16},
    };
    constexpr int64_t MS = plat::FramePace::NS_PER_MS;
    for (const auto& c : cases) {
        plat::FramePace pace;
        int64_t now = 0;
        for (int64_t cut : c.cutAfterMs) {
            const int64_t deadline = pace.begin(now, 16);
            if (cut < 0) {
                now = deadline;
                continue;
            }
            now += cut * MS;
            pace.cut_short(now, deadline);
        }
        EXPECT_EQ(now, c.endMs * MS) << c.what;
        EXPECT_EQ(pace.owed_ns(), c.owedMs * MS) << c.what;
    }
}

TEST_F(WindowTest, AFrameDelayIsAPlainSleepOnTheVirtualClock) {
    const uint32_t before = elapsed_ms();
    frame_delay_ms(16);
    frame_delay_ms(-3);
    EXPECT_EQ(elapsed_ms() - before, 16u);
}

}  // namespace
