// The progression check on the headless platform: chapters at exact kill
// counts, the endless phase and its speed-ups, the two deaths and the summary.
// Escape is held throughout, so every story text closes after its first pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "support/game_test.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/speech.h"

namespace {

using trace::lines;
using trace::spoken;

// The music files the story reader was given, in order.
std::vector<std::string> musicLoaded() {
    // Only sound_load lines count. The marker " sounds/music/" is 14 characters long, so substr(at
    // + 14) keeps just the file name after it.
    std::vector<std::string> out;
    for (const std::string& e : lines()) {
        size_t at = e.find(" sounds/music/");
        if (e.rfind("sound_load ", 0) == 0 && at != std::string::npos) out.push_back(e.substr(at + 14));
    }
    return out;
}

// Index 0 is unused. SetUp copies entries 1 to 8 into storyTexts so spoken() shows which text was
// told: 1 the intro, 2 to 5 the chapters, 6 the joke, 7 and 8 the two deaths.
const char* const TEXTS[9] = {"",       "Intro.",         "Chapter one.", "Chapter two.", "Chapter three.",
                              "Chapter four.", "April fools.", "Overrun.",     "Shot."};

// SetUp starts a game with these texts, holds Escape, then clears the trace so only the test's own
// events remain. TearDown stops tracing to memory and lets Escape go.
class Progression : public ::testing::Test {
protected:
    // A game as startGame leaves it, with texts of our own; Escape held.
    void SetUp() override {
        gt::bringUp();
        for (int i = 1; i <= 8; ++i) game.storyTexts[i] = TEXTS[i];
        startGame();
        headless::set_key(key::ESCAPE, true);
        headless::clear_traced();
    }
    void TearDown() override {
        headless::trace_to_memory(false);
        headless::set_key(key::ESCAPE, false);
    }
    // Places the game at a story stage, kill count and field size without playing up to them.
    void at(int stage, int killed, int shipCount) {
        game.storyStage = stage;
        game.shipsKilled = killed;
        game.shipCount = shipCount;
    }
};

struct Step {
    int stage, killed, shipCount, maxShipType;
};

// The intro comes on the first frame, and each chapter comes at an exact count (25, 50, 80, 130,
// 180). Each then adds one kill per slot cleared: 25 + 1 = 26, 50 + 1 = 51, 80 + 2 = 82, 130 + 5 =
// 135, 180 + 5 = 185. Meanwhile the field grows to 2 and then to 5 ships.
TEST_F(Progression, ChaptersComeAtTheirCountsWithTheKillsThatClearingAdds) {
    // One kill a frame from the first frame on; record the state after each chapter.
    std::vector<Step> got;
    // The first pass advances with the count startGame left; every later pass adds one kill first,
    // until 199.
    for (bool first = true; first || game.shipsKilled < 199; first = false) {
        if (!first) game.shipsKilled++;
        const int stage = game.storyStage;
        advanceProgression();
        // Only frames that change the stage are recorded, with the state they leave.
        if (game.storyStage != stage)
            got.push_back({game.storyStage, game.shipsKilled, game.shipCount, game.maxShipType});
    }
    const std::vector<Step> expected = {{1, 1, 1, 1},  {2, 26, 1, 2},  {3, 51, 2, 3},
                                        {4, 82, 5, 4}, {5, 135, 5, 5}, {7, 185, 5, 5}};
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].stage, expected[i].stage);
        EXPECT_EQ(got[i].killed, expected[i].killed);
        EXPECT_EQ(got[i].shipCount, expected[i].shipCount);
        EXPECT_EQ(got[i].maxShipType, expected[i].maxShipType);
    }
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Intro.", "Chapter one.", "Chapter two.",
                                                  "Chapter three.", "Chapter four.", "April fools."}));
    EXPECT_EQ(musicLoaded(),
              (std::vector<std::string>{"s5.wav", "S5.wav", "S6.wav", "S6.wav", "S6.wav", "S3.wav"}));
    // Then the endless phase: 190 and 195 have sped up by the end of the run.
    EXPECT_EQ(game.shipsKilled, 199);
    // The speed-ups at 190 and 195, counted from the mark at 185, each add a ship and 2000 to the
    // frequency: 5 to 7 ships and 35000 to 39000.
    EXPECT_EQ(game.shipCount, 7);
    EXPECT_EQ(game.musicFrequency, 39000);
    EXPECT_EQ(game.gameOver, 0);
}

// Kills that jump from one under a stage's threshold to one over it never hit the exact count. The
// 120 frames after, each adding one more kill, change nothing either, even at counts such as 50
// that belong to later stages. Nothing is traced at all.
TEST_F(Progression, AKillCountThatStepsOverAThresholdTellsNothingMore) {
    const int stages[] = {1, 2, 3, 4, 5};
    const int thresholds[] = {25, 50, 80, 130, 180};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(thresholds[i]);
        headless::clear_traced();
        at(stages[i], thresholds[i] - 1, 5);
        game.maxShipType = stages[i];
        game.shipsKilled += 2;  // one shot, two ships
        // The kill is added after each advance, so the counts seen run from threshold + 1 to
        // threshold + 120.
        for (int frame = 0; frame < 120; ++frame, game.shipsKilled++) advanceProgression();
        EXPECT_EQ(game.storyStage, stages[i]);
        EXPECT_EQ(game.maxShipType, stages[i]);
        EXPECT_EQ(game.shipCount, 5);
        EXPECT_EQ(game.musicFrequency, 35000);
        EXPECT_TRUE(lines().empty());
    }
}

struct DeathCase {
    const char* name;
    int landed, health;
    std::vector<std::string> spoken;  // the death text, then the summary's first chunk
};

// A death comes only at more than 20 landed or health at or under 0, and being overrun is told
// when both hold. A death clears the two ships in play, so 42 kills become 44. It ends the game
// and loads exactly two tracks: the death music, then s1.wav.
TEST_F(Progression, DeathsTellTheirTextThenTheSummaryAndEndTheGame) {
    const std::vector<DeathCase> cases = {
        {"20 landed", 20, 10, {}},
        {"21 landed", 21, 10, {"Overrun.", "You died, killing 44 Ships."}},
        {"health 1", 0, 1, {}},
        {"health 0", 0, 0, {"Shot.", "You died, killing 44 Ships."}},
        {"health -10", 3, -10, {"Shot.", "You died, killing 44 Ships."}},
        {"both at once", 25, -10, {"Overrun.", "You died, killing 44 Ships."}},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::clear_traced();
        // The fixture runs once for all cases, so each case resets the stage, the counts and the
        // game-over flag.
        at(3, 42, 2);
        game.gameOver = 0;
        game.shipsLanded = c.landed;
        game.player.health = c.health;
        advanceProgression();
        EXPECT_EQ(spoken(), c.spoken);
        EXPECT_EQ(game.gameOver, c.spoken.empty() ? 0 : 1);
        EXPECT_EQ(game.shipsKilled, c.spoken.empty() ? 42 : 44);
        if (!c.spoken.empty()) {
            EXPECT_EQ(musicLoaded()[0], c.spoken[0] == "Overrun." ? "S4.wav" : "Gameover.wav");
            EXPECT_EQ(musicLoaded().back(), "s1.wav");
            EXPECT_EQ(musicLoaded().size(), 2u);
        }
    }
}

// 12 kills plus the one ship cleared makes 13. The second chunk reports landed ships and health as
// they were, negative health included.
TEST_F(Progression, TheSummaryReportsWhatTheGameLeft) {
    at(1, 12, 1);
    game.shipsLanded = 3;
    game.player.health = -10;
    advanceProgression();
    ASSERT_EQ(game.storyChunkCount, 2);
    EXPECT_EQ(game.storyChunks[1], "You died, killing 13 Ships.");
    EXPECT_EQ(game.storyChunks[2], " 3 ships landed, and you had -10 health left.");
}

// A speed-up comes only when kills equal the mark plus five. It adds 2000 to the music frequency
// and one ship, and moves the mark. Jumping to 206 steps over 205, and with the mark stuck at 200,
// 210 never matches either.
TEST_F(Progression, EndlessPhaseSpeedsUpEveryFiveKillsExactly) {
    at(7, 185, 5);
    // 185 is the mark that the endless phase starts with, as the F12 test shows.
    game.speedUpMark = 185;
    const std::string gm = std::to_string(game.gameMusic);
    struct Expect { int killed, frequency, shipCount, mark; };
    const std::vector<Expect> steps = {
        {189, 35000, 5, 185}, {190, 37000, 6, 190}, {191, 37000, 6, 190}, {194, 37000, 6, 190},
        {195, 39000, 7, 195}, {196, 39000, 7, 195}, {200, 41000, 8, 200},
        {206, 41000, 8, 200},  // 205 stepped over: no speed-up ever again
        {210, 41000, 8, 200},
    };
    for (const Expect& s : steps) {
        SCOPED_TRACE(s.killed);
        game.shipsKilled = s.killed;
        advanceProgression();
        EXPECT_EQ(game.musicFrequency, s.frequency);
        EXPECT_EQ(game.shipCount, s.shipCount);
        EXPECT_EQ(game.speedUpMark, s.mark);
    }
    // Only the three speed-ups reach the trace.
    EXPECT_EQ(lines(), (std::vector<std::string>{"sound_frequency " + gm + " 37000",
                                                  "sound_frequency " + gm + " 39000",
                                                  "sound_frequency " + gm + " 41000"}));
}

// The endless phase's field is set lower as ships join it, by their power
// over the five it starts with (a whole dB under the stages from the
// start), up to the table's end; a death gives the next game the stages'
// level back.
TEST_F(Progression, TheEndlessFieldIsSetLowerAsItGrows) {
    EXPECT_EQ(sound_bus_trim(SOUND_BUS_GAME), 0) << "a new game";
    at(5, 180, 5);
    advanceProgression();
    EXPECT_EQ(sound_bus_trim(SOUND_BUS_GAME), -100);
    struct Expect { int killed, shipCount, trim; };
    // Trims are in hundredths of a dB, with the stage start at −100. The values fit −100 − 1000 ×
    // log10(n / 5) for n ships. For example, 6 ships give 1000 × log10(1.2) ≈ 79, so −179; 8 give
    // ≈ 204, so −304; 1000 give ≈ 2301, so −2401.
    for (const Expect& s : {Expect{190, 6, -179}, Expect{195, 7, -246}, Expect{200, 8, -304}}) {
        game.shipsKilled = s.killed;
        advanceProgression();
        EXPECT_EQ(game.shipCount, s.shipCount);
        EXPECT_EQ(sound_bus_trim(SOUND_BUS_GAME), s.trim) << s.shipCount << " ships";
    }
    // With the mark at 200, 205 kills is exactly the next speed-up, which takes 999 ships to 1000.
    at(7, 205, 999);
    game.speedUpMark = 200;
    advanceProgression();
    EXPECT_EQ(sound_bus_trim(SOUND_BUS_GAME), -2401) << "a thousand ships";
    // Health 0 is a death, which gives the next game a trim of 0 again.
    game.player.health = 0;
    advanceProgression();
    EXPECT_EQ(sound_bus_trim(SOUND_BUS_GAME), 0) << "after a death";
}

// 1000 ships is the cap. The speed-up at 190 reaches it, and the one at 195 adds no ship while
// still raising the frequency and moving the mark.
TEST_F(Progression, SpeedUpsStopAddingShipsAtTheTablesEnd) {
    at(7, 190, 999);
    game.speedUpMark = 185;
    advanceProgression();
    EXPECT_EQ(game.shipCount, 1000);
    game.shipsKilled = 195;
    advanceProgression();
    EXPECT_EQ(game.shipCount, 1000);
    EXPECT_EQ(game.musicFrequency, 39000);
    EXPECT_EQ(game.speedUpMark, 195);
}

// Entering the endless phase gives a new music handle, non-zero and different from the old one.
// The last six events are the old track's play and free, then the new track's load, volume 20,
// frequency 35000 and looping play, in that order.
TEST_F(Progression, TheEndlessPhaseSwitchesToItsOwnMusicInOrder) {
    at(5, 180, 5);
    const std::string old = std::to_string(game.gameMusic);
    advanceProgression();
    const std::string now = std::to_string(game.gameMusic);
    ASSERT_NE(now, "0");
    ASSERT_NE(now, old);
    const std::vector<std::string> ev = lines();
    ASSERT_GE(ev.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(ev.end() - 6, ev.end()),
              (std::vector<std::string>{"sound_play " + old + " loop", "sound_free " + old,
                                        "sound_load " + now + " Sounds/music/Game.wav",
                                        "sound_volume " + now + " 20", "sound_frequency " + now + " 35000",
                                        "sound_play " + now + " loop"}));
    EXPECT_EQ(game.speedUpMark, 185);
    EXPECT_EQ(game.storyStage, 7);
}

// From any of stages 1 to 4, F12 pressed in one control frame and let go in the next makes the
// following advance jump straight to the joke. That means stage 7, 185 kills, mark 185, five ships
// of up to type 5, and only "April fools." spoken.
TEST_F(Progression, F12LeadsToTheJokeInTheSameFrame) {
    for (int stage : {1, 2, 3, 4}) {
        SCOPED_TRACE(stage);
        headless::clear_traced();
        at(stage, 60, stage >= 3 ? 5 : stage);
        headless::set_key(key::F12, true);
        keyboard_examine();
        handleControls();
        headless::set_key(key::F12, false);
        keyboard_examine();
        handleControls();
        advanceProgression();
        EXPECT_EQ(spoken(), std::vector<std::string>{"April fools."});
        EXPECT_EQ(game.storyStage, 7);
        EXPECT_EQ(game.shipsKilled, 185);
        EXPECT_EQ(game.speedUpMark, 185);
        EXPECT_EQ(game.shipCount, 5);
        EXPECT_EQ(game.maxShipType, 5);
    }
}

}  // namespace
