// The polled keyboard on the headless platform: snapshots, the held test, the
// release latches, focus loss, and the device states.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "runtime/keyboard.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        ASSERT_EQ(keyboard_init(), 1);
        // Latches belong to the service for the whole run: let go of
        // whatever an earlier test left seen-down.
        keyboard_examine();
        key_released(-1);
    }
    void TearDown() override { keyboard_shutdown(); }

    // One pass of a game loop: snapshot, then the release test.
    int frame(int code) {
        keyboard_examine();
        return key_released(code);
    }
};

TEST_F(KeyboardTest, HeldKeyIsPushedInEverySnapshotAndNeverReleased) {
    headless::set_key(key::LEFT, true);
    for (int k = 0; k < 50; ++k) {
        keyboard_examine();
        ASSERT_EQ(key_pushed(key::LEFT), 0x80);
        ASSERT_EQ(key_released(key::LEFT), 0);
    }
}

TEST_F(KeyboardTest, ReleaseIsReportedInExactlyOneFrame) {
    headless::set_key(key::LCONTROL, true);
    int reports = 0;
    for (int k = 0; k < 10; ++k) reports += frame(key::LCONTROL);
    EXPECT_EQ(reports, 0);
    headless::set_key(key::LCONTROL, false);
    EXPECT_EQ(frame(key::LCONTROL), 1);  // the first frame after the key went up
    for (int k = 0; k < 10; ++k) reports += frame(key::LCONTROL);
    EXPECT_EQ(reports, 0);
}

TEST_F(KeyboardTest, PushedAnswers0x80ForOneKeyAnd1ForAnyKey) {
    keyboard_examine();
    EXPECT_EQ(key_pushed(key::LEFT), 0);
    EXPECT_EQ(key_pushed(-1), 0);
    headless::set_key(key::LEFT, true);
    keyboard_examine();
    EXPECT_EQ(key_pushed(key::LEFT), 0x80);
    EXPECT_EQ(key_pushed(-1), 1);
    EXPECT_EQ(key_pushed(key::RIGHT), 0);
}

TEST_F(KeyboardTest, TheSnapshotChangesOnlyInExamine) {
    keyboard_examine();
    headless::set_key(key::SPACE, true);
    EXPECT_EQ(key_pushed(key::SPACE), 0);
    keyboard_examine();
    EXPECT_EQ(key_pushed(key::SPACE), 0x80);
    headless::set_key(key::SPACE, false);
    EXPECT_EQ(key_pushed(key::SPACE), 0x80);
}

TEST_F(KeyboardTest, TapBetweenSnapshotsIsSeenByNeitherTest) {
    keyboard_examine();
    headless::set_key(key::RETURN, true);
    headless::set_key(key::RETURN, false);
    keyboard_examine();
    EXPECT_EQ(key_pushed(key::RETURN), 0);
    EXPECT_EQ(key_released(key::RETURN), 0);
    EXPECT_EQ(frame(key::RETURN), 0);
}

// Nothing but key_released sets a latch: a key held and let go while the game
// was asking about other keys only is never reported.
TEST_F(KeyboardTest, KeyNotAskedAboutWhileDownIsNotReported) {
    headless::set_key(key::S, true);
    for (int k = 0; k < 5; ++k) {
        keyboard_examine();
        EXPECT_EQ(key_pushed(key::S), 0x80);  // the held test leaves the latch alone
        frame(key::H);
    }
    headless::set_key(key::S, false);
    EXPECT_EQ(frame(key::S), 0);
}

TEST_F(KeyboardTest, SeenDownKeyIsReportedAtTheNextAskHoweverLate) {
    headless::set_key(key::S, true);
    EXPECT_EQ(frame(key::S), 0);
    headless::set_key(key::S, false);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(frame(key::H), 0);
    EXPECT_EQ(frame(key::S), 1);
    EXPECT_EQ(frame(key::S), 0);
}

TEST_F(KeyboardTest, RightControlDoesNotCountAsLeftControl) {
    headless::set_key(key::RCONTROL, true);
    keyboard_examine();
    EXPECT_EQ(key_pushed(key::LCONTROL), 0);
    EXPECT_EQ(key_released(key::LCONTROL), 0);
    EXPECT_EQ(key_pushed(key::RCONTROL), 0x80);
    headless::set_key(key::RCONTROL, false);
    EXPECT_EQ(frame(key::LCONTROL), 0);
    // Likewise the keypad's Enter is not Return.
    headless::set_key(key::KP_ENTER, true);
    EXPECT_EQ(frame(key::RETURN), 0);
    EXPECT_EQ(key_pushed(key::RETURN), 0);
    headless::set_key(key::KP_ENTER, false);
    EXPECT_EQ(frame(key::RETURN), 0);
}

TEST_F(KeyboardTest, AnyKeyReleaseUpdatesEveryLatch) {
    headless::set_key(key::R, true);
    headless::set_key(key::L, true);
    EXPECT_EQ(frame(-1), 0);  // both seen down by the any-key test
    headless::set_key(key::R, false);
    EXPECT_EQ(frame(-1), 1);
    EXPECT_EQ(frame(-1), 0);
    headless::set_key(key::L, false);
    // The any-key test latched L too, so the single-key test reports it.
    EXPECT_EQ(frame(key::L), 1);
    EXPECT_EQ(frame(-1), 0);
}

TEST_F(KeyboardTest, AnyKeyReleaseReportsTwoKeysOnceAndClearsBoth) {
    headless::set_key(key::UP, true);
    headless::set_key(key::DOWN, true);
    EXPECT_EQ(frame(-1), 0);
    headless::set_key(key::UP, false);
    headless::set_key(key::DOWN, false);
    EXPECT_EQ(frame(-1), 1);
    // Both latches were cleared by that one call, not only the first found.
    EXPECT_EQ(frame(key::DOWN), 0);
    EXPECT_EQ(frame(key::UP), 0);
}

// Code 255 is outside the any-key range.
TEST_F(KeyboardTest, AnyKeyIgnoresCode255) {
    headless::set_key(255, true);
    keyboard_examine();
    EXPECT_EQ(key_pushed(-1), 0);
    EXPECT_EQ(key_pushed(255), 0x80);
    EXPECT_EQ(key_released(-1), 0);
    headless::set_key(255, false);
    EXPECT_EQ(frame(-1), 0);
    headless::set_key(0, true);  // code 0 is inside it
    keyboard_examine();
    EXPECT_EQ(key_pushed(-1), 1);
    headless::set_key(0, false);
}

TEST_F(KeyboardTest, WithoutFocusEveryTestAnswersZero) {
    headless::set_key(key::ESCAPE, true);
    keyboard_examine();
    ASSERT_EQ(key_pushed(key::ESCAPE), 0x80);
    headless::set_focus(false);
    EXPECT_EQ(keyboard_examine(), 0);
    EXPECT_EQ(key_pushed(key::ESCAPE), 0);
    EXPECT_EQ(key_pushed(-1), 0);
    EXPECT_EQ(key_released(key::ESCAPE), 0);
    headless::set_focus(true);
    EXPECT_EQ(keyboard_examine(), 1);  // the first snapshot after takes the keys again
    EXPECT_EQ(key_pushed(key::ESCAPE), 0x80);
}

TEST_F(KeyboardTest, LatchesSurviveAFocusLoss) {
    headless::set_key(key::F12, true);
    EXPECT_EQ(frame(key::F12), 0);  // latched
    headless::set_focus(false);
    headless::set_key(key::F12, false);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(frame(key::F12), 0);
    headless::set_focus(true);
    EXPECT_EQ(frame(key::F12), 1);
}

TEST_F(KeyboardTest, InvalidCodesAnswerZero) {
    headless::set_key(key::ESCAPE, true);
    keyboard_examine();
    for (int code : {-2, 256, 1000, -1000}) {
        EXPECT_EQ(key_pushed(code), 0) << code;
        EXPECT_EQ(key_released(code), 0) << code;
    }
}

TEST_F(KeyboardTest, EachSnapshotCostsOneMillisecond) {
    uint32_t before = headless::now();
    for (int k = 0; k < 10; ++k) keyboard_examine();
    EXPECT_EQ(headless::now() - before, 10u);
}

TEST(KeyboardStates, BeforeInitNothingIsReadAndAfterShutdownNeither) {
    headless::reset();
    headless::set_key(key::ESCAPE, true);
    EXPECT_EQ(keyboard_examine(), 0);
    EXPECT_EQ(headless::now(), 0u);  // no snapshot was taken
    EXPECT_EQ(key_pushed(key::ESCAPE), 0);
    EXPECT_EQ(key_pushed(-1), 0);
    EXPECT_EQ(key_released(key::ESCAPE), 0);

    ASSERT_EQ(keyboard_init(), 1);
    // Initialised but not yet examined: still nothing.
    EXPECT_EQ(key_pushed(key::ESCAPE), 0);
    EXPECT_EQ(keyboard_examine(), 1);
    EXPECT_EQ(key_pushed(key::ESCAPE), 0x80);

    keyboard_shutdown();
    EXPECT_EQ(key_pushed(key::ESCAPE), 0);
    EXPECT_EQ(keyboard_examine(), 0);
    EXPECT_EQ(key_pushed(key::ESCAPE), 0);
    headless::set_key(key::ESCAPE, false);
}

// A screen that closes hands its held keys over: their release is never
// reported to the screen that resumes, whether it polled them before (the
// latch) or only after; a key pressed afresh afterwards reports as usual.
TEST_F(KeyboardTest, KeysHeldWhenAScreenClosesReportNoRelease) {
    for (bool polledBefore : {true, false}) {
        headless::set_key(key::ESCAPE, true);
        keyboard_examine();
        if (polledBefore) {
            EXPECT_EQ(key_released(key::ESCAPE), 0);
        }
        keyboard_forget_held();
        EXPECT_EQ(frame(key::ESCAPE), 0) << polledBefore;   // still held
        headless::set_key(key::ESCAPE, false);
        EXPECT_EQ(frame(key::ESCAPE), 0) << polledBefore;   // let go
        EXPECT_EQ(frame(key::ESCAPE), 0) << polledBefore;
        headless::set_key(key::ESCAPE, true);
        EXPECT_EQ(frame(key::ESCAPE), 0);
        headless::set_key(key::ESCAPE, false);
        EXPECT_EQ(frame(key::ESCAPE), 1) << "a fresh press is heard again";
    }
}

}  // namespace
