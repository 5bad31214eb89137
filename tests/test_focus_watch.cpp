// When the desktop platforms tell the player that the window never had the
// keyboard focus: once, after the patience, and never once it had the focus.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/focus_watch.h"

namespace {

using plat::FocusWatch;

// One call's input to FocusWatch::due: the clock in milliseconds, whether the window is open and
// whether it has the focus.
struct Look {
    uint32_t now;
    bool open;
    bool focused;
};

// Times in the cases are built from the patience, so they follow it: with P at 5000, the second
// case looks at 100, 5099 and 5100.
constexpr uint32_t P = FocusWatch::PATIENCE_MS;
// 4096 ms below the point where uint32_t wraps to zero; whenever P is at least 4096, NEAR_WRAP + P
// wraps to a small value, yet the tell is still expected at the third look.
constexpr uint32_t NEAR_WRAP = 0xFFFFF000u;

// Each case is the snapshots' looks in order, and the index of the one look
// at which the player is told (-1: never).
TEST(FocusWatch, TellsOnceWhenTheWindowNeverHadTheFocus) {
    struct Case {
        const char* what;
        std::vector<Look> looks;
        int toldAt;
    } cases[] = {
        {"focused at the first look", {{0, true, true}, {P * 2, true, false}, {P * 9, true, false}}, -1},
        {"never focused: told at the patience, not before",
         {{100, true, false}, {100 + P - 1, true, false}, {100 + P, true, false}}, 2},
        {"told once only", {{0, true, false}, {P, true, false}, {P + 1, true, false}, {P * 9, true, false}}, 1},
        {"the clock at 0 at the first look", {{0, true, false}, {P - 1, true, false}, {P, true, false}}, 2},
        {"focused in time, lost again: the player left it",
         {{0, true, false}, {P - 1, true, true}, {P, true, false}, {P * 9, true, false}}, -1},
        {"focused after being told: nothing more",
         {{0, true, false}, {P, true, false}, {P + 1, true, true}, {P * 9, true, false}}, 1},
        {"no wait while the window is closed",
         {{0, false, false}, {P * 2, false, false}, {P * 3, true, false}, {P * 4 - 1, true, false},
          {P * 4, true, false}},
         4},
        {"the clock wraps during the wait",
         {{NEAR_WRAP, true, false}, {NEAR_WRAP + P - 1, true, false}, {NEAR_WRAP + P, true, false}}, 2},
        {"a single late look begins the wait", {{P * 20, true, false}}, -1},
    };
    // Each case gets a new watch, so no state carries over; every true from due is counted, so a
    // second tell fails the check that told stays at most 1.
    for (const auto& c : cases) {
        FocusWatch watch;
        int toldAt = -1, told = 0;
        for (size_t i = 0; i < c.looks.size(); ++i) {
            const Look& l = c.looks[i];
            if (!watch.due(l.now, l.open, l.focused)) continue;
            ++told;
            toldAt = static_cast<int>(i);
        }
        EXPECT_EQ(toldAt, c.toldAt) << c.what;
        EXPECT_LE(told, 1) << c.what;
    }
}

// Assigning a default-constructed watch drops the earlier tell: the look at P only starts a new
// wait, and the tell comes a full patience later, at 2P.
TEST(FocusWatch, AFreshWatchWaitsAnew) {
    FocusWatch watch;
    ASSERT_FALSE(watch.due(0, true, false));
    ASSERT_TRUE(watch.due(P, true, false));
    watch = FocusWatch();
    EXPECT_FALSE(watch.due(P, true, false));
    EXPECT_TRUE(watch.due(P * 2, true, false));
}

TEST(FocusWatch, TheMessageGivesThePatienceAndEndsItsLine) {
    const std::string message = FocusWatch::MESSAGE;
    // P / 1000 is integer division, so a patience of 5500 ms would be named as 5 seconds.
    EXPECT_NE(message.find(" for " + std::to_string(P / 1000) + " seconds:"), std::string::npos) << message;
    // rfind from position 0 can only match at the front, so a result of 0 means the message starts
    // with the prefix.
    EXPECT_EQ(message.rfind("skyrend: ", 0), 0u) << message;
    EXPECT_EQ(message.back(), '\n');
}

}  // namespace
