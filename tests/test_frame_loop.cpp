// The frame loop and the keys of a game: arrows, status reports, radar cue,
// music volume, F12, Escape, the frame-end hook, and keys let go while a
// story is being read.
#include "support/game_test.h"

using namespace gt;

namespace {

// Presses and lets go of Return every 40 ms, so that any story text the game
// reads is heard through; Return does nothing in a game's frames.
void returnPresser(uint32_t now, uint8_t keys[256]) {
    keys[key::RETURN] = ((now / 40) % 2) ? 0x80 : 0;
}

std::vector<headless::KeyEvent> tapAt(uint32_t at, int code, uint32_t hold = 40) {
    return {{at, code, true}, {at + hold, code, false}};
}

struct FrameRecord {
    int number;
    int killed;
    int laserShots;
};
std::vector<FrameRecord> frames;
int laserHandle = 0;

void recordFrame(int number) {
    frames.push_back({number, game.shipsKilled, countOf(playOnce(laserHandle))});
}

// Records the frame, and a few frames after the joke presses and lets go of
// Escape, so the game ends in play rather than inside a story text.
int framesSinceJoke = 0;
void recordAndLeaveAfterJoke(int number) {
    recordFrame(number);
    if (game.storyStage != 7 || game.shipsKilled < 185) return;
    ++framesSinceJoke;
    if (framesSinceJoke == 2) headless::set_key(key::ESCAPE, true);
    if (framesSinceJoke == 4) headless::set_key(key::ESCAPE, false);
}

// A run that never ends fails the test program instead of hanging it.
void guardRun() { headless::set_until(headless::now() + 120000); }

}  // namespace

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // A game in play with no frames recorded; the tables call it per row.
    static void fresh() {
        bringUp();
        gameInPlay();
        frames.clear();
        guardRun();
    }
    void TearDown() override {
        headless::set_key_source(nullptr);
        frameEndHook = nullptr;
    }
};

// ---- status keys ----

TEST_F(FrameLoop, StatusKeysSpeakTheirTextsAfterStoppingSpeech) {
    game.shipsLanded = 3;
    game.player.health = -10;
    game.shipsKilled = 42;
    const struct {
        int key;
        std::string text;
    } cases[] = {{key::L, "3 ships landed"}, {key::H, "Your health: -10"}, {key::S, "Ships killed: 42"}};
    for (const auto& c : cases) {
        headless::clear_traced();
        press(c.key);
        controlsFrame();
        EXPECT_TRUE(lines().empty()) << "nothing while held";
        letGo(c.key);
        controlsFrame();
        EXPECT_EQ(lines(), (std::vector<std::string>{"speech_stop", speak(c.text)}));
    }
}

TEST_F(FrameLoop, StatusKeysTogetherSpeakInTheOrderLandedHealthKilled) {
    game.shipsLanded = 0;
    game.shipsKilled = 5;
    for (int k : {key::S, key::L, key::H}) press(k);
    controlsFrame();
    for (int k : {key::S, key::L, key::H}) letGo(k);
    controlsFrame();
    EXPECT_EQ(lines(), (std::vector<std::string>{"speech_stop", speak("0 ships landed"), "speech_stop",
                                                  speak("Your health: 10"), "speech_stop",
                                                  speak("Ships killed: 5")}));
}

// ---- radar switch ----

TEST_F(FrameLoop, RadarKeySwitchesOnAndOffWithACueEachTime) {
    const struct {
        int radarOn;
        const char* cue;
    } cases[] = {{1, asset::RADAR_ON}, {0, asset::RADAR_OFF}};
    std::vector<int> cues;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cue);
        headless::clear_traced();
        tapInPlay(key::R);
        EXPECT_EQ(game.radarOn, c.radarOn);
        cues.push_back(game.cueSound);
        const std::string load = "sound_load " + std::to_string(cues.back()) + " " + c.cue;
        EXPECT_EQ(lines(), (std::vector<std::string>{load, playOnce(cues.back())}));
    }
    headless::advance(500);
    EXPECT_FALSE(stillHeld(cues[0])) << "the replaced cue is released once it has played";
    EXPECT_TRUE(stillHeld(cues[1]));
}

// ---- music volume ----

// Held for five frames, a key steps once a frame until its limit; the
// ambience is never touched.
TEST_F(FrameLoop, MusicVolumeKeysStepOncePerFrameAndStopAtTheLimits) {
    const struct {
        int key;
        int start, end;
        std::vector<int> sets;   // the volumes set, in order
    } cases[] = {{key::PAGEUP, 98, 100, {99, 100}}, {key::PAGEDOWN, 1, 0, {0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key == key::PAGEUP ? "PageUp" : "PageDown");
        headless::clear_traced();
        game.musicVolume = c.start;
        press(c.key);
        for (int i = 0; i < 5; ++i) controlsFrame();
        letGo(c.key);
        EXPECT_EQ(game.musicVolume, c.end);
        std::vector<std::string> want;
        const std::string music = "sound_volume " + std::to_string(game.gameMusic) + " ";
        for (int v : c.sets) want.push_back(music + std::to_string(v));
        EXPECT_EQ(lines(), want);
        EXPECT_EQ(countPrefix("sound_volume " + std::to_string(game.player.ambienceSound)), 0);
    }
}

// ---- F12 ----

TEST_F(FrameLoop, F12SetsTheLastChapterValuesWithoutSpeaking) {
    for (int stage : {0, 1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        fresh();
        game.storyStage = stage;
        game.shipsKilled = 77;
        tapInPlay(key::F12);
        EXPECT_EQ(game.shipCount, 5);
        EXPECT_EQ(game.maxShipType, 5);
        EXPECT_EQ(game.shipsKilled, 180);
        EXPECT_EQ(game.storyStage, 5);
        EXPECT_EQ(countPrefix("speech_"), 0);
    }
}

TEST_F(FrameLoop, F12InAnyStageTellsTheJokeInTheSameFrameAndStartsTheEndlessPhase) {
    for (int stage : {1, 3, 7}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        fresh();
        game.storyStage = stage;
        game.storyTexts[6] = "The joke.";
        framesSinceJoke = 0;
        frameEndHook = recordAndLeaveAfterJoke;
        headless::set_key_source(returnPresser);
        headless::set_key_script(tapAt(headless::now() + 30, key::F12));
        frameLoop();
        EXPECT_GE(indexOf(speak("The joke.")), 0);
        EXPECT_EQ(game.storyStage, 7);
        EXPECT_EQ(game.maxShipType, 5);
        // 180 from F12, 5 for the clearing before the joke, 5 more on Escape
        // (plus whatever the endless phase shot, which is nothing here).
        EXPECT_EQ(game.shipsKilled, 190);
        EXPECT_GE(indexOf(speak("You died, killing 190 Ships.")), 0);
        // The joke came in the frame in which F12 was let go: that frame's
        // record already shows the clearing.
        bool sawJump = false;
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i].killed == 185) {
                EXPECT_LT(frames[i - 1].killed, 180);
                sawJump = true;
                break;
            }
        EXPECT_TRUE(sawJump);
    }
}

// ---- Escape and the frame-end hook ----

TEST_F(FrameLoop, EscapeClearsTheFieldSpeaksTheSummaryAndEndsWithoutAFrameLine) {
    game.shipCount = 3;
    game.shipsKilled = 7;
    game.shipsLanded = 2;
    frameEndHook = recordFrame;
    headless::set_key_source(returnPresser);
    headless::set_key_script(tapAt(headless::now() + 100, key::ESCAPE));
    frameLoop();
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(game.shipsKilled, 10);
    const int first = indexOf(speak("You died, killing 10 Ships."));
    ASSERT_GE(first, 0);
    EXPECT_GE(indexOf(speak(" 2 ships landed, and you had 10 health left."), first), 0);
    ASSERT_FALSE(frames.empty());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(frames.back().killed, 7) << "the Escape frame calls no hook";
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(game.ships[i].active, 0);
}

TEST_F(FrameLoop, DeathEndsTheLoop) {
    game.player.health = 0;
    frameEndHook = recordFrame;
    headless::set_key_source(returnPresser);
    frameLoop();
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_TRUE(frames.empty()) << "the frame of death calls no hook";
    EXPECT_GE(indexOf(speak("You died, killing 1 Ships.")), 0);
}

TEST_F(FrameLoop, FramesCountFromOneInEachGameAndLastEighteenVirtualMilliseconds) {
    for (int gameNo = 0; gameNo < 2; ++gameNo) {
        SCOPED_TRACE("game " + std::to_string(gameNo + 1));
        fresh();
        frameEndHook = recordFrame;
        const uint32_t start = headless::now();
        headless::set_key_script(tapAt(start + 400, key::ESCAPE, 20));
        headless::set_key_source(returnPresser);
        frameLoop();
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames.front().number, 1);
        // keyboard snapshot 1 ms + sleep 16 ms + window wait 1 ms
        EXPECT_NEAR(static_cast<double>(frames.size()), 400.0 / 18.0, 2.0);
    }
}

// ---- keys let go while a story is read ----

namespace {
// Left Control held until 100 ms, then Return pressed and let go repeatedly.
void controlThenReturn(uint32_t now, uint8_t keys[256]) {
    keys[key::LCONTROL] = now < 100 ? 0x80 : 0;
    keys[key::RETURN] = (now >= 200 && (now / 40) % 2) ? 0x80 : 0;
}
}  // namespace

TEST_F(FrameLoop, ControlLetGoDuringAChapterFiresAsPlayResumes) {
    ASSERT_LT(headless::now(), 50u) << "the key source's times count from a fresh clock";
    game.shipsKilled = 25;   // the first frame tells chapter 1
    game.storyTexts[2] = "Chapter one.";
    laserHandle = game.player.laserSounds[1];
    frameEndHook = recordFrame;
    headless::set_key_source(controlThenReturn);
    headless::set_key_script(tapAt(2000, key::ESCAPE));
    frameLoop();
    ASSERT_GE(indexOf(speak("Chapter one.")), 0);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0].laserShots, 0) << "the chapter is read in frame 1";
    EXPECT_EQ(frames[1].laserShots, 1) << "the release is reported in the first frame after it";
    EXPECT_EQ(frames.back().laserShots, 1);
    EXPECT_GT(indexOf(playOnce(laserHandle)), indexOf(speak("Chapter one.")));
}
