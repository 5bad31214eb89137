// Timing and the network probe on the headless platform's virtual clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/frame_pace.h"
#include "platform/headless/headless.h"
#include "platform/tap_latch.h"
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

// The taps between snapshots of two keys, in steps: a or b a key pressed,
// A or B let go, l the focus lost, s a snapshot followed by the keys it must
// show down ("ab", "a", "-" for none), and o followed by 1 or 0: whether the
// next frame's sleep is skipped for a release owed.
TEST(TapLatch, ATapIsDownOnceAndItsReleaseIsOwedAtOnce) {
    constexpr uint8_t CODES[2] = {0x01, 0xFF};  // the first and the last code of the table
    struct {
        const char* steps;
    } cases[] = {
        {"aAs a o1 o0 s - o0"},     // a tap: down once, its release owed once
        {"as a o0 As - o0"},        // held across snapshots: nothing owed
        {"aAaAs a o1 s - o0"},      // two taps in one frame: one press
        {"aAs a s - o0"},           // the next snapshot paid the debt
        {"aAbs ab o1 Bs - o0"},     // one key still down, the other let go
        {"bBs b o1 bs b o0 Bs - "}, // the last key, tapped then held
        {"aAl s - o0"},             // the focus lost: nothing pressed counts
        {"aAs a l o0"},             // nor a release owed
    };
    for (const auto& c : cases) {
        plat::TapLatch taps;
        uint8_t held[256] = {};
        for (const char* p = c.steps; *p; ++p) {
            const bool second = *p == 'b' || *p == 'B';
            const uint8_t code = CODES[second];
            if (*p == 'a' || *p == 'b') {
                held[code] = 0x80;
                taps.press(code);
            } else if (*p == 'A' || *p == 'B') {
                held[code] = 0;
            } else if (*p == 'l') {
                std::fill(std::begin(held), std::end(held), uint8_t{0});
                taps.clear();
            } else if (*p == 's') {
                uint8_t keys[256];
                std::copy(std::begin(held), std::end(held), keys);
                taps.show(keys);
                const std::string want(p + 2, std::strcspn(p + 2, " "));
                std::string shown;
                for (int k = 0; k < 256; ++k)
                    if (keys[k]) shown += k == CODES[0] ? 'a' : k == CODES[1] ? 'b' : '?';
                EXPECT_EQ(shown.empty() ? "-" : shown, want) << c.steps << " at " << (p - c.steps);
                p += 1 + want.size();
            } else if (*p == 'o') {
                EXPECT_EQ(taps.take_owed(), p[1] == '1') << c.steps << " at " << (p - c.steps);
                ++p;
            }
        }
    }
}

TEST_F(WindowTest, AFrameDelayIsAPlainSleepOnTheVirtualClock) {
    const uint32_t before = elapsed_ms();
    frame_delay_ms(16);
    frame_delay_ms(-3);
    EXPECT_EQ(elapsed_ms() - before, 16u);
}

}  // namespace
