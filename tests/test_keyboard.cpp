// The polled keyboard on the headless platform: snapshots, the held test, the
// release latches, focus loss, and the device states.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "runtime/keyboard.h"

namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override { keyboard_shutdown(); }

    // A fresh platform and service. Latches belong to the service for the
    // whole run: let go of whatever an earlier case left seen-down.
    static void fresh() {
        keyboard_shutdown();
        headless::reset();
        ASSERT_EQ(keyboard_init(), 1);
        keyboard_examine();
        key_released(-1);
    }
};

// One pass of a game loop: snapshot, then the release test.
int frame(int code) {
    keyboard_examine();
    return key_released(code);
}

// ---- key stories -------------------------------------------------------------
//
// Each case is a story told in steps, one word each:
//   +KEY / -KEY       the key goes down / up on the platform
//   focus- / focus+   the window loses / regains the focus
//   forget            keyboard_forget_held (a screen closes)
//   x[=V]             keyboard_examine (answering V)
//   p:KEY=V           key_pushed(KEY) answers V
//   r:KEY=V           key_released(KEY) answers V
//   f:KEY[=V]         one frame: examine, then key_released(KEY) (answering V)
//   STEP*N, [ ... ]*N the step, or the bracketed steps, N times over
// KEY is a name below, "any" (-1), or a number.

int keyCode(const std::string& name) {
    static const std::map<std::string, int> names = {
        {"Left", key::LEFT},   {"Right", key::RIGHT},       {"LControl", key::LCONTROL},
        {"RControl", key::RCONTROL}, {"Space", key::SPACE}, {"Return", key::RETURN},
        {"KP_Enter", key::KP_ENTER}, {"Escape", key::ESCAPE}, {"F12", key::F12},
        {"Up", key::UP},       {"Down", key::DOWN},         {"S", key::S},
        {"H", key::H},         {"R", key::R},               {"L", key::L},
        {"any", -1}};
    auto it = names.find(name);
    return it != names.end() ? it->second : std::stoi(name, nullptr, 0);
}

void runStep(const std::string& step) {
    if (step == "focus-" || step == "focus+") return headless::set_focus(step == "focus+");
    if (step == "forget") return keyboard_forget_held();
    if (step[0] == '+' || step[0] == '-') return headless::set_key(keyCode(step.substr(1)), step[0] == '+');
    const size_t colon = step.find(':'), eq = step.find('=');
    const std::string op = step.substr(0, std::min(colon, eq));
    const int code = colon == std::string::npos ? 0 : keyCode(step.substr(colon + 1, eq - colon - 1));
    int got = 0;
    if (op == "x") {
        got = keyboard_examine();
    } else if (op == "p") {
        got = key_pushed(code);
    } else if (op == "r") {
        got = key_released(code);
    } else if (op == "f") {
        got = frame(code);
    } else {
        ADD_FAILURE() << "no such step: " << step;
        return;
    }
    if (eq != std::string::npos) {
        EXPECT_EQ(got, std::stoi(step.substr(eq + 1), nullptr, 0));
    }
}

// Runs steps [from, to) of a story; a failure names the step's place.
void runSteps(const std::vector<std::string>& steps, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + steps[i]);
        if (steps[i] == "[") {
            size_t end = i + 1;
            for (int depth = 1; depth > 0; ++end) {
                ASSERT_LT(end, to) << "a bracket left open";
                depth += steps[end] == "[" ? 1 : steps[end][0] == ']' ? -1 : 0;
            }
            const int times = std::stoi(steps[end - 1].substr(2));
            for (int n = 0; n < times; ++n) runSteps(steps, i + 1, end - 1);
            i = end - 1;
            continue;
        }
        const size_t star = steps[i].find('*');
        const int times = star == std::string::npos ? 1 : std::stoi(steps[i].substr(star + 1));
        for (int n = 0; n < times; ++n) runStep(steps[i].substr(0, star));
    }
}

struct Story {
    const char* name;
    const char* steps;
};

TEST_F(KeyboardTest, KeyStories) {
    const Story stories[] = {
        {"a held key is pushed in every snapshot and never released",
         "+Left [ x p:Left=0x80 r:Left=0 ]*50"},
        {"a release is reported in exactly one frame, the first after the key went up",
         "+LControl f:LControl=0*10 -LControl f:LControl=1 f:LControl=0*10"},
        {"pushed answers 0x80 for one key and 1 for any key",
         "x p:Left=0 p:any=0 +Left x p:Left=0x80 p:any=1 p:Right=0"},
        {"the snapshot changes only in examine",
         "x +Space p:Space=0 x p:Space=0x80 -Space p:Space=0x80"},
        {"a tap between snapshots is seen by neither test",
         "x +Return -Return x p:Return=0 r:Return=0 f:Return=0"},
        // Nothing but key_released sets a latch: a key held and let go while
        // the game was asking about other keys only is never reported; the
        // held test leaves the latch alone.
        {"a key not asked about while down is not reported",
         "+S [ x p:S=0x80 f:H ]*5 -S f:S=0"},
        {"a key seen down is reported at the next ask, however late",
         "+S f:S=0 -S f:H=0*20 f:S=1 f:S=0"},
        // Likewise the keypad's Enter is not Return.
        {"right Control does not count as left Control",
         "+RControl x p:LControl=0 r:LControl=0 p:RControl=0x80 -RControl f:LControl=0 "
         "+KP_Enter f:Return=0 p:Return=0 -KP_Enter f:Return=0"},
        // Both keys are seen down by the any-key test, which latches L too,
        // so the single-key test reports it.
        {"an any-key release updates every latch",
         "+R +L f:any=0 -R f:any=1 f:any=0 -L f:L=1 f:any=0"},
        // Both latches are cleared by the one call, not only the first found.
        {"an any-key release reports two keys once and clears both",
         "+Up +Down f:any=0 -Up -Down f:any=1 f:Down=0 f:Up=0"},
        // Code 255 is outside the any-key range; code 0 is inside it.
        {"the any-key tests ignore code 255",
         "+255 x p:any=0 p:255=0x80 r:any=0 -255 f:any=0 +0 x p:any=1 -0"},
        // The first snapshot after the focus comes back takes the keys again.
        {"without focus every test answers zero",
         "+Escape x p:Escape=0x80 focus- x=0 p:Escape=0 p:any=0 r:Escape=0 focus+ x=1 p:Escape=0x80"},
        {"latches survive a focus loss",
         "+F12 f:F12=0 focus- -F12 f:F12=0*5 focus+ f:F12=1"},
        {"invalid codes answer zero",
         "+Escape x p:-2=0 r:-2=0 p:256=0 r:256=0 p:1000=0 r:1000=0 p:-1000=0 r:-1000=0"},
        // A screen that closes hands its held keys over: their release is
        // never reported to the screen that resumes, whether it polled them
        // before (the latch) or only after; a key pressed afresh afterwards
        // reports as usual.
        {"a key held when a screen closes reports no release, polled before",
         "+Escape x r:Escape=0 forget f:Escape=0 -Escape f:Escape=0*2 +Escape f:Escape=0 -Escape f:Escape=1"},
        {"a key held when a screen closes reports no release, polled only after",
         "+Escape x forget f:Escape=0 -Escape f:Escape=0*2 +Escape f:Escape=0 -Escape f:Escape=1"},
    };
    for (const Story& story : stories) {
        SCOPED_TRACE(story.name);
        fresh();
        std::istringstream in(story.steps);
        std::vector<std::string> steps;
        for (std::string step; in >> step;) steps.push_back(step);
        runSteps(steps, 0, steps.size());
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

}  // namespace
