// The story reader on the headless platform: how texts are split, how the
// keys move through the chunks, and what the opening and the closing play.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "support/game_test.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/sound_query.h"
#include "runtime/speech.h"

namespace fs = std::filesystem;

namespace {

using trace::lines;
using trace::spoken;

// Raw traced lines begin with their virtual time, so std::stoul reads the leading digits and stops
// at the first space after them.
uint32_t timeOf(const std::string& line) { return static_cast<uint32_t>(std::stoul(line)); }

// The handle that the trace shows loaded from `path`, as text.
std::string handleOf(const std::string& path) {
    // Takes the first "sound_load <handle> <path>" line whose path matches exactly. Index 11 is
    // the length of "sound_load ". For example, "sound_load 7 sounds/misc/S_Open.wav" finds its
    // space at 12 and yields "7". A path that was never loaded gives "?".
    for (const std::string& e : lines()) {
        if (e.rfind("sound_load ", 0) != 0) continue;
        size_t sp = e.find(' ', 11);
        if (e.substr(sp + 1) == path) return e.substr(11, sp - 11);
    }
    return "?";
}

// The reader's own sounds and the game's music, as the trace names them.
struct ReaderHandles {
    std::string open = handleOf("sounds/misc/S_Open.wav");
    std::string cont = handleOf("sounds/misc/s_continue.wav");
    std::string close = handleOf("sounds/misc/s_close.wav");
    std::string music = handleOf("sounds/music/s5.wav");
    std::string gm = std::to_string(game.gameMusic);
};

// Return let go at each of the given virtual times (held 50 ms before).
void tapReturnAt(std::initializer_list<uint32_t> times) {
    // Times are absolute virtual times, so callers add t0. Each time t gives a press at t - 50 and
    // a release at t. All taps go into one script in a single call.
    std::vector<headless::KeyEvent> script;
    for (uint32_t t : times) {
        script.push_back({t - 50, key::RETURN, true});
        script.push_back({t, key::RETURN, false});
    }
    headless::set_key_script(script);
}

class StoryReader : public ::testing::Test {
protected:
    // The trace is cleared after the game music is loaded and set to volume 20, so every test's
    // trace starts with the reader's own events. t0 is taken after bring-up, so durations count
    // from the start of the reading.
    void SetUp() override {
        gt::bringUp();
        game.gameMusic = sound_load(ANY_ID, "Sounds/music/game1.wav");
        game.musicVolume = 20;
        sound_set_volume(game.gameMusic, 20);
        headless::clear_traced();
        t0 = headless::now();
    }
    // Escape is released here so a key held by a failed test does not close the next test's reader
    // at once.
    void TearDown() override {
        headless::trace_to_memory(false);
        headless::set_key(key::ESCAPE, false);
    }
    // Read with Escape held: the reader splits, speaks chunk 1 and closes.
    void readAndLeave(const std::string& text) {
        // Escape must already be down when readStory starts, so its first pass sees it. It is
        // released afterwards so the next reading starts with the key up.
        headless::set_key(key::ESCAPE, true);
        readStory(text, "s5");
        headless::set_key(key::ESCAPE, false);
    }
    uint32_t t0 = 0;
};

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> chunks;
};

// Chunks are stored from slot 1, and slot 0 stays empty. A period ends a chunk even when another
// follows at once. For example, "Wait.. Then." gives "Wait.", then "." and then " Then.".
TEST_F(StoryReader, SplitsAtPeriodsOnlyAndDropsTheTail) {
    const std::vector<SplitCase> cases = {
        {"no period", "Nothing ends here! Or here?", {}},
        {"leading blanks kept", "   First one. Second.", {"   First one.", " Second."}},
        {"two periods in a row", "Wait.. Then.", {"Wait.", ".", " Then."}},
        {"! and ? end nothing, tail dropped", "Run! Now? Yes. Gone! Away?", {"Run! Now? Yes."}},
        {"line breaks and quotes stay inside", "He said \"go.\"\nThen left.", {"He said \"go.", "\"\nThen left."}},
        {"period first", ".Rest.", {".", "Rest."}},
        {"UTF-8: Polish and Russian", "Wyj\xC5\x9B" "cie. \xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4. \xD0\x92",
         {"Wyj\xC5\x9B" "cie.", " \xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4."}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        readAndLeave(c.text);
        // An ASSERT here returns from the whole test, so the cases after a failing one are not
        // run.
        ASSERT_EQ(game.storyChunkCount, static_cast<int>(c.chunks.size()));
        ASSERT_EQ(game.storyChunks.size(), 1001u);
        for (size_t k = 0; k < c.chunks.size(); ++k) EXPECT_EQ(game.storyChunks[k + 1], c.chunks[k]);
        // The slot after the last expected chunk must be empty, which shows the previous case left
        // nothing behind.
        EXPECT_EQ(game.storyChunks[c.chunks.size() + 1], "");
        EXPECT_EQ(game.storyChunks[0], "");
    }
}

// With no period there are zero chunks, yet the reader still speaks chunk 1, which is empty. With
// no key held, it closes after a single pass.
TEST_F(StoryReader, ATextWithoutPeriodSpeaksTheEmptyTextAndClosesAfterOnePass) {
    readStory("No end in sight", "s5");
    EXPECT_EQ(spoken(), std::vector<std::string>{""});
    EXPECT_EQ(game.storyChunkCount, 0);
    EXPECT_EQ(game.storyPosition, 1);
    // One pass (1 ms snapshot, 16 ms sleep, 1 ms event wait), then the 500 ms close.
    EXPECT_EQ(headless::now() - t0, 18u + 500u);
}

// A thousand "a." chunks fill slots 1 to 1000. The further "b. c. d." is dropped: the vector does
// not grow, and Escape leaves the position at one past the last chunk.
TEST_F(StoryReader, KeepsTheFirstThousandChunksOfALongerText) {
    std::string text;
    for (int i = 1; i <= 1000; ++i) text += "a.";
    readAndLeave(text);
    EXPECT_EQ(game.storyChunkCount, 1000);
    EXPECT_EQ(game.storyChunks[1000], "a.");

    readAndLeave(text + "b. c. d.");
    EXPECT_EQ(game.storyChunkCount, 1000);
    EXPECT_EQ(game.storyChunks[1000], "a.");
    EXPECT_EQ(game.storyChunks.size(), 1001u);
    EXPECT_EQ(game.storyPosition, 1001);
}

// The Return taps at +100 and +300 move through the summary, which the reader splits at its first
// period.
TEST_F(StoryReader, TheSummaryComesInTwoChunks) {
    game.shipsKilled = 12;
    game.shipsLanded = 3;
    game.player.health = 0;
    tapReturnAt({t0 + 100, t0 + 300});
    speakSummary();
    EXPECT_EQ(spoken(), (std::vector<std::string>{"You died, killing 12 Ships.",
                                                  " 3 ships landed, and you had 0 health left."}));
    EXPECT_NE(handleOf("sounds/music/s1.wav"), "?");
}

// The key is held across roughly twenty 18 ms passes but advances only once, on release. Escape at
// +600 then closes on the second chunk.
TEST_F(StoryReader, ReturnHeldAcrossPassesAdvancesOnceOnRelease) {
    // Down at +20, up at +400: some twenty passes see it held.
    headless::set_key_script({{t0 + 20, key::RETURN, true},
                              {t0 + 400, key::RETURN, false},
                              {t0 + 600, key::ESCAPE, true}});
    readStory("One. Two. Three.", "s5");
    headless::set_key(key::ESCAPE, false);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"One.", " Two."}));
    // ReaderHandles is built here, after readStory, so the trace holds the continue sound's load.
    EXPECT_EQ(trace::countOf("sound_play " + ReaderHandles().cont + " once"), 1);
    for (const std::string& line : headless::traced())
        if (line.find("speech_speak \" Two.\"") != std::string::npos) {
            EXPECT_GE(timeOf(line), t0 + 400);
        }
}

// The position becomes 4 for three chunks, which is one past the last. Escape closes without
// stopping speech.
TEST_F(StoryReader, EscapeHeldInTheFirstPassClosesAtOnce) {
    readAndLeave("One. Two. Three.");
    EXPECT_EQ(spoken(), std::vector<std::string>{"One."});
    EXPECT_EQ(game.storyPosition, 4);
    EXPECT_EQ(headless::now() - t0, 18u + 500u);
    EXPECT_EQ(trace::countOf("speech_stop"), 0);
}

// There are three taps for three chunks. The third lands on the last chunk and plays the close
// sound instead of continuing.
TEST_F(StoryReader, EachReturnSpeaksTheNextChunkAfterTheContinueSound) {
    tapReturnAt({t0 + 100, t0 + 200, t0 + 300});
    readStory("One. Two. Three.", "s5");
    const ReaderHandles h;
    const std::string cont = "sound_play " + h.cont + " once", close = "sound_play " + h.close + " once";
    std::vector<std::string> got;
    for (const std::string& e : lines())
        if (e.rfind("speech_", 0) == 0 || e == cont || e == close) got.push_back(e);
    // The Return on the last chunk closes: no continue sound, nothing spoken.
    EXPECT_EQ(got, (std::vector<std::string>{"speech_speak \"One.\"", "speech_stop", cont,
                                             "speech_speak \" Two.\"", "speech_stop", cont,
                                             "speech_speak \" Three.\"", close}));
}

// 37 differs from the 20 set in SetUp, so the traced volume shows that the reader applies
// game.musicVolume to its own music. The order checked is: the open sound plays before continue
// and close are loaded, and the game music stops before the reader's music loads, loops and gets
// its volume.
TEST_F(StoryReader, OpensInItsOrder) {
    game.musicVolume = 37;
    readAndLeave("First. Second.");
    const std::vector<std::string> ev = lines();
    const ReaderHandles h;
    ASSERT_GE(ev.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(ev.begin(), ev.begin() + 9),
              (std::vector<std::string>{
                  "sound_load " + h.open + " sounds/misc/S_Open.wav", "sound_play " + h.open + " once",
                  "sound_load " + h.cont + " sounds/misc/s_continue.wav",
                  "sound_load " + h.close + " sounds/misc/s_close.wav", "sound_stop " + h.gm,
                  "sound_load " + h.music + " sounds/music/s5.wav", "sound_play " + h.music + " loop",
                  "sound_volume " + h.music + " 37", "speech_speak \"First.\""}));
    EXPECT_NE(h.open, "0");
    EXPECT_NE(h.music, "0");
    EXPECT_EQ(std::to_string(game.screenMusic), h.music);
}

TEST_F(StoryReader, ClosesInItsOrderWithHalfASecondAfterTheCloseSound) {
    readAndLeave("Only.");
    // This local shadows trace::lines and holds the raw traced lines with their times. ev holds
    // the untimed lines.
    const std::vector<std::string>& lines = headless::traced();
    const ReaderHandles h;
    const std::vector<std::string> ev = trace::lines();
    ASSERT_GE(ev.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(ev.end() - 6, ev.end()),
              (std::vector<std::string>{"sound_play " + h.close + " once", "sound_free " + h.open,
                                        "sound_free " + h.cont, "sound_free " + h.close,
                                        "sound_stop " + h.music, "sound_play " + h.gm + " loop"}));
    // The fifth-from-last raw line is the first sound_free and the sixth is the close sound, so
    // the 500 ms wait falls between them.
    EXPECT_EQ(timeOf(lines[lines.size() - 5]) - timeOf(lines[lines.size() - 6]), 500u);
    // Nothing waits after the game music restarts, so the clock ends at the last event.
    EXPECT_EQ(headless::now(), timeOf(lines.back()));
}

struct VolumeCase {
    const char* name;
    int start;
    int key;
    int expected;  // musicVolume after the reading
};

TEST_F(StoryReader, PageKeysSetTheReadersMusicAndTheGameMusicKeepsItsVolume) {
    // The keys are held from the start until +100: the passes at +1, +19,
    // +37, +55, +73 and +91 see them, so six steps where the limits allow.
    const std::vector<VolumeCase> cases = {
        {"up", 20, key::PAGEUP, 26},   {"down", 20, key::PAGEDOWN, 14},
        {"up at 98", 98, key::PAGEUP, 100}, {"down at 3", 3, key::PAGEDOWN, 0},
        {"up at 100", 100, key::PAGEUP, 100}, {"down at 0", 0, key::PAGEDOWN, 0},
    };
    // Each case clears the trace and takes its own start time. With one step per pass and clamping
    // to 0..100, starting at 98 and going up gives 99 and then 100. The other four passes change
    // nothing.
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        headless::clear_traced();
        const uint32_t t = headless::now();
        game.musicVolume = c.start;
        headless::set_key_script({{t, c.key, true}, {t + 100, c.key, false}, {t + 150, key::ESCAPE, true}});
        readStory("One. Two.", "s5");
        headless::set_key(key::ESCAPE, false);
        EXPECT_EQ(game.musicVolume, c.expected);
        const ReaderHandles h;
        const std::string &music = h.music, &gm = h.gm;
        // One volume set at the opening, then one per step actually taken.
        int musicSets = 0, gameSets = 0;
        for (const std::string& e : lines()) {
            musicSets += e.rfind("sound_volume " + music + " ", 0) == 0;
            gameSets += e.rfind("sound_volume " + gm + " ", 0) == 0;
        }
        // Only steps that change the volume are traced. Up at 98 gives 1 + 2 = 3 sets, and up at
        // 100 gives only the opening set.
        EXPECT_EQ(musicSets, 1 + std::abs(c.expected - c.start));
        EXPECT_EQ(gameSets, 0);
        EXPECT_EQ(lines().back(), "sound_play " + gm + " loop");
        EXPECT_EQ(trace::countOf("sound_volume " + music + " " + std::to_string(c.expected)), 1);
    }
}

// The text is passed by reference, so this checks that splitting leaves the caller's string
// intact. " Tail" after the last period is dropped.
TEST_F(StoryReader, LeavesTheCallersTextAndStartsEachRunAfresh) {
    game.storyTexts[3] = "Alpha. Beta. Gamma. Tail";
    const std::string before = game.storyTexts[3];
    readAndLeave(game.storyTexts[3]);
    EXPECT_EQ(game.storyTexts[3], before);
    readAndLeave("Short.");
    EXPECT_EQ(game.storyChunkCount, 1);
    // "Short." fills only slot 1, so slot 2 being empty shows that each reading clears the old
    // chunks.
    EXPECT_EQ(game.storyChunks[2], "");  // nothing left over from the longer text
    readAndLeave(game.storyTexts[3]);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Alpha.", "Short.", "Alpha."}));
    EXPECT_EQ(game.storyChunks[3], " Gamma.");
}

// sound_set_volume gives nonzero while a handle names a loaded sound. This is how the test tells a
// stopped sound from a released one.
TEST_F(StoryReader, ReleasesTheMusicItReplaces) {
    readAndLeave("One.");
    const int first = game.screenMusic;
    ASSERT_NE(first, 0);
    EXPECT_NE(sound_set_volume(first, 50), 0);  // stopped, still loaded
    readAndLeave("Two.");
    EXPECT_NE(game.screenMusic, 0);
    EXPECT_NE(game.screenMusic, first);
    EXPECT_EQ(sound_set_volume(first, 50), 0);  // released: the handle names nothing
    EXPECT_NE(sound_set_volume(game.screenMusic, 50), 0);
}

// The two warm-up readings come before the baseline is taken, so anything a first reading keeps
// for later does not count. Forty further readings must then leave the live voice count unchanged.
TEST_F(StoryReader, HoldsNoMoreSoundsAfterManyStories) {
    readAndLeave("One.");
    readAndLeave("Two.");
    const int voices = sound_live_voices();
    for (int i = 0; i < 40; ++i) readAndLeave("Again.");
    EXPECT_EQ(sound_live_voices(), voices);
}

}  // namespace
