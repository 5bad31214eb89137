// The game's long waits with the player's keys at work: a key let go in the
// first or the last pass of a wait is acted on there, one let go just after is
// left to the next screen, and no key changes how long a wait lasts, except
// pause, whose time does not count.
#include <string>
#include <vector>

#include "game/controls.h"
#include "runtime/mixer.h"
#include "support/game_test.h"

namespace {

constexpr int WAIT_MS = 160;

struct Ending {
    const char* name;
    WaitEnding ending;
    uint32_t lastPass;   // ms after the start: the last snapshot of the wait
    uint32_t end;        // ms after the start: the wait is over
};
// A pass is a snapshot (1 ms here) and a 16 ms sleep: snapshots at 1, 18, ...
// 154. A wait that ends at a pass sleeps on to 170; an exact one takes its
// last snapshot on its 160th millisecond.
const Ending ENDINGS[] = {{"at a pass", WaitEnding::AtAPass, 154, 170},
                          {"exactly", WaitEnding::Exactly, 160, 160}};

class PlayerWait : public ::testing::Test {
protected:
    void SetUp() override { gt::bringUp(); }

    // F3 held since the screen before the wait, which asked for it as every
    // screen does, and so let go in the wait's first pass.
    static void holdF3FromTheScreenBefore() {
        gt::press(key::F3);
        keyboard_examine();
        playerSettingsKeys();
        headless::clear_traced();
    }

    // Runs the wait from now; `keys` count from its start. The start, and
    // how it ended and when, are kept.
    WaitEnd wait(const std::string& keys, WaitRules rules) {
        start = headless::now();
        gt::useKeys(keys);
        const WaitEnd how = waitWithPlayerKeys(WAIT_MS, rules);
        lasted = headless::now() - start;
        return how;
    }

    std::vector<uint32_t> rateSaidAt() const {
        std::vector<uint32_t> out;
        for (uint32_t t : gt::timesOf("speech_speak", "\"Speech rate")) out.push_back(t - start);
        return out;
    }

    uint32_t start = 0;
    uint32_t lasted = 0;
};

TEST_F(PlayerWait, AKeyInTheFirstOrLastPassActsThereAndTheWaitKeepsItsLength) {
    for (const Ending& e : ENDINGS) {
        SCOPED_TRACE(e.name);
        const WaitRules rules = {e.ending, false, false};
        struct Case {
            const char* name;
            bool heldBefore;
            std::string keys;
            std::vector<uint32_t> said;   // when "Speech rate" is said, from the start
        };
        const std::string last = std::to_string(e.lastPass);
        const std::vector<Case> cases = {
            {"no key", false, "", {}},
            {"let go in the first pass", true, "1 up F3\n", {1}},
            {"let go in the last pass", false, "1 down F3\n" + last + " up F3\n", {e.lastPass}},
            {"let go just after the last pass", false,
             "1 down F3\n" + std::to_string(e.lastPass + 1) + " up F3\n", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            gt::bringUp();
            if (c.heldBefore) holdF3FromTheScreenBefore();
            EXPECT_EQ(wait(c.keys, rules), WaitEnd::Elapsed);
            EXPECT_EQ(lasted, e.end);
            EXPECT_EQ(rateSaidAt(), c.said);
        }
    }
    // A key let go just after the wait is the next screen's: not lost.
    keyboard_examine();
    playerSettingsKeys();
    EXPECT_EQ(gt::timesOf("speech_speak", "\"Speech rate").size(), 1u);
}

// P pauses every sound and the wait with it; P again resumes both, and the
// wait then lasts what was left of it. Escape while paused leaves at once
// and lets the sounds play again.
TEST_F(PlayerWait, PauseHoldsTheWaitAndItsSoundsUntilPOrEscape) {
    // Paused in the pass at 18, resumed in the pass at 528: 510 ms more.
    EXPECT_EQ(wait("1 down P\n2 up P\n500 down P\n520 up P\n", {WaitEnding::Exactly, false, false}),
              WaitEnd::Elapsed);
    EXPECT_EQ(lasted, 160u + 510u);
    EXPECT_EQ(gt::timesOf("speech_speak", "\"Paused\""), std::vector<uint32_t>{start + 18});
    EXPECT_FALSE(sound_mixer().voices_held());

    gt::bringUp();
    EXPECT_EQ(wait("1 down Pause\n2 up Pause\n900 down Escape\n920 up Escape\n",
                   {WaitEnding::AtAPass, true, true}),
              WaitEnd::Left);
    EXPECT_EQ(lasted, 936u);   // the pass at 936 sees Escape let go
    EXPECT_EQ(gt::timesOf("speech_speak", "\"Paused\"").size(), 1u);
    EXPECT_FALSE(sound_mixer().voices_held());
}

}  // namespace
