// The headless platform: key scripts, the virtual clock, captured audio, the
// trace and the run's limit, as skyrend-sim and the other tests rely on them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/network.h"
#include "platform/trace.h"
#include "platform/window.h"
#include "runtime/keyboard.h"

namespace {

using headless::KeyEvent;

// Each test starts from headless::reset with the virtual clock at 0, and ends by closing any audio
// device it opened before resetting again, so the next test finds no device or recorder left.
class Headless : public ::testing::Test {
protected:
    void SetUp() override { headless::reset(); }
    void TearDown() override {
        plat::audio_close();
        headless::reset();
    }
};

// Uses EXPECT rather than ASSERT so a parse failure is reported with the parser's message and the
// caller's comparison still runs.
std::vector<KeyEvent> parse_ok(const std::string& text) {
    std::vector<KeyEvent> out;
    std::string error;
    EXPECT_TRUE(headless::parse_key_script(text, out, error)) << error;
    return out;
}

// Binary mode keeps line ends as written, so the "\n" in expected texts is compared byte for byte
// on every platform.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A death test's child names the same files as its parent: on Windows it is
// a new process (no fork), so the first process's id is handed down in the
// environment rather than read again.
const std::string& run_tag() {
    // Computed once per process: a death-test child finds the parent's tag in the environment, and
    // the parent, finding none, puts its own process id there first.
    static const std::string tag = [] {
        if (const char* inherited = std::getenv("SKYREND_TEST_RUN_TAG")) return std::string(inherited);
        // putenv keeps the pointer it is given rather than a copy, so the entry lives in a static
        // string for the rest of the process.
        static std::string entry = "SKYREND_TEST_RUN_TAG=" + std::to_string(::getpid());
        putenv(entry.data());
        return std::to_string(::getpid());
    }();
    return tag;
}

std::string temp_path(const char* name) {
    // The process id in the name keeps test programs running at the same time from sharing files
    // in the common temp directory.
    return ::testing::TempDir() + "/headless_" + run_tag() + "_" + name;
}

// ---- key script parsing ----------------------------------------------------

// Compares parsed events one by one, naming the script and the event.
void expect_events(const std::vector<KeyEvent>& got, const std::vector<KeyEvent>& want, const char* script) {
    // Sizes are asserted first so the loop below never indexes past either vector; the ASSERT
    // returns from this helper only.
    ASSERT_EQ(got.size(), want.size()) << script;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].time, want[i].time) << script << " #" << i;
        EXPECT_EQ(got[i].code, want[i].code) << script << " #" << i;
        EXPECT_EQ(got[i].down, want[i].down) << script << " #" << i;
    }
}

struct ScriptCase {
    const char* text;
    std::vector<KeyEvent> want;
};

TEST(KeyScript, ParsesEveryFormAndNameInOrder) {
    // A tap gives a down at its time and an up after its hold, 50 ms unless given: 5 tap R goes up
    // at 55, 5 tap s 10 at 15. Names and verbs ignore case, codes may be hex from 0x1 to 0xff, and
    // comments, blank lines and CRLF endings are skipped.
    const ScriptCase cases[] = {
        {"100 down Escape", {{100, key::ESCAPE, true}}},
        {"7 up return", {{7, key::RETURN, false}}},
        {"0 down SPACE", {{0, key::SPACE, true}}},
        {"5 tap R", {{5, key::R, true}, {55, key::R, false}}},
        {"5 tap s 10", {{5, key::S, true}, {15, key::S, false}}},
        {"5 TAP h 0", {{5, key::H, true}, {5, key::H, false}}},
        {"1 down L\n2 down F12\n3 down LControl\n4 down rcontrol",
         {{1, key::L, true}, {2, key::F12, true}, {3, key::LCONTROL, true}, {4, key::RCONTROL, true}}},
        {"1 down PageUp\n2 down pagedown\n3 down Left\n4 down RIGHT\n5 down Up\n6 down Down",
         {{1, key::PAGEUP, true}, {2, key::PAGEDOWN, true}, {3, key::LEFT, true},
          {4, key::RIGHT, true}, {5, key::UP, true}, {6, key::DOWN, true}}},
        {"1 down 0x9c\n2 down 0X4B\n3 down 0xff\n4 down 0x1", {{1, 0x9C, true}, {2, 0x4B, true},
                                                                {3, 0xFF, true}, {4, 0x01, true}}},
        {"# a comment\n\n   \n10 down Escape # held\r\n20 up Escape\r\n",
         {{10, key::ESCAPE, true}, {20, key::ESCAPE, false}}},
        {"4294967295 down Escape", {{4294967295u, key::ESCAPE, true}}},
        // Equal times keep the order their lines stand in; a tap's up stands
        // at its own time in the place of the tap line (line 2's up at 300
        // comes after line 1, before line 4).
        {"300 up Left\n100 tap Space 200\n100 down Left\n300 down Space\n50 down Up\n",
         {{50, key::UP, true}, {100, key::SPACE, true}, {100, key::LEFT, true},
          {300, key::LEFT, false}, {300, key::SPACE, false}, {300, key::SPACE, true}}},
        // A zero-hold tap after a down of the same key goes down, then up.
        {"10 down Space\n10 tap Space 0\n",
         {{10, key::SPACE, true}, {10, key::SPACE, true}, {10, key::SPACE, false}}},
    };
    for (const ScriptCase& c : cases) expect_events(parse_ok(c.text), c.want, c.text);
}

struct BadCase {
    const char* text;
    const char* line;  // the line number the message must name
};

TEST(KeyScript, MalformedLinesAreRefusedNamingTheLine) {
    // Refused are non-numbers, negatives, fractions, unknown verbs or names, missing or extra
    // fields, bad holds, codes past 0xff and times past 4294967295, including a tap whose up would
    // fall at 4294967296; the last case makes the line count reach two digits.
    const BadCase cases[] = {
        {"abc down Escape", "line 1"},
        {"10 down Escape\n-5 down Escape", "line 2"},
        {"10 down Escape\n\n# c\n10 press Escape", "line 4"},
        {"10 down Nokey", "line 1"},
        {"10 down", "line 1"},
        {"10", "line 1"},
        {"10 down Escape extra", "line 1"},
        {"10 tap Space x", "line 1"},
        {"10 tap Space 50 extra", "line 1"},
        {"10 tap Space -1", "line 1"},
        {"4294967295 tap Space 1", "line 1"},
        {"4294967296 down Escape", "line 1"},
        {"1.5 down Escape", "line 1"},
        {"10 down 0x100", "line 1"},
        {"10 down 0xg1", "line 1"},
        {"10 down 0x", "line 1"},
        {"1 up Escape\n2 up Escape\n3 up Escape\n4 up Escape\n5 up Escape\n6 up Escape\n"
         "7 up Escape\n8 up Escape\n9 up Escape\n10 up Escape\n11 upp Escape",
         "line 11"},
    };
    for (const BadCase& c : cases) {
        std::vector<KeyEvent> out;
        std::string error;
        EXPECT_FALSE(headless::parse_key_script(c.text, out, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
        // "line 1" must not be satisfied by "line 11"
        EXPECT_NE(error.find(std::string(c.line) + ":"), std::string::npos) << error;
    }
}

// ---- the clock ---------------------------------------------------------------

TEST_F(Headless, ClockMovesOnlyBySleepWindowWaitAndSnapshot) {
    // The clock counts only what these calls spend: sleep_ms its argument, window_event(1) one
    // millisecond, window_event(0) none and a snapshot one, giving 16, 17, 17 and 18.
    EXPECT_EQ(headless::now(), 0u);
    EXPECT_EQ(plat::ticks_ms(), 0u);
    plat::sleep_ms(16);
    EXPECT_EQ(headless::now(), 16u);
    EXPECT_EQ(plat::window_event(1), 0);
    EXPECT_EQ(headless::now(), 17u);
    EXPECT_EQ(plat::window_event(0), 0);
    EXPECT_EQ(headless::now(), 17u);
    uint8_t keys[256];
    EXPECT_EQ(plat::keyboard_snapshot(keys), 1);
    EXPECT_EQ(headless::now(), 18u);
    EXPECT_EQ(plat::ticks_ms(), 18u);

    // Nothing else moves it.
    EXPECT_EQ(plat::display_init(), 1);
    EXPECT_EQ(plat::screen_open(640, 480, 16, "Skyrend"), 1);
    EXPECT_EQ(plat::keyboard_open(), 1);
    EXPECT_EQ(plat::network_available(), 1);
    headless::trace_to_memory(true);
    plat::trace("speech_stop");
    (void)plat::tracing();
    (void)plat::thread_id();
    plat::screen_close();
    EXPECT_EQ(headless::now(), 18u);
}

TEST_F(Headless, SnapshotWithoutFocusFailsButStillTakesItsMillisecond) {
    headless::set_key(key::LEFT, true);
    headless::set_focus(false);
    uint8_t keys[256];
    // Filled with 0x55 first so that any write by the failing snapshot would show.
    std::fill(keys, keys + 256, 0x55);
    EXPECT_EQ(plat::keyboard_snapshot(keys), 0);
    EXPECT_EQ(keys[key::LEFT], 0x55);  // untouched
    // The failed snapshot still costs its millisecond, so a caller that retries without the focus
    // still sees time pass.
    EXPECT_EQ(headless::now(), 1u);
    headless::set_focus(true);
    EXPECT_EQ(plat::keyboard_snapshot(keys), 1);
    // With the focus back, a held key reads 0x80 and every other key 0.
    EXPECT_EQ(keys[key::LEFT], 0x80);
    EXPECT_EQ(keys[key::RIGHT], 0);
}

TEST_F(Headless, ResetGivesAFreshProcess) {
    headless::set_key(key::SPACE, true);
    headless::set_focus(false);
    headless::set_offline(true);
    plat::sleep_ms(100);
    // reset undoes the held key, the lost focus, the offline state, the clock and tracing, which
    // the checks below read back.
    headless::reset();
    EXPECT_EQ(headless::now(), 0u);
    EXPECT_EQ(plat::network_available(), 1);
    EXPECT_FALSE(plat::tracing());
    uint8_t keys[256];
    ASSERT_EQ(plat::keyboard_snapshot(keys), 1);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(keys[k], 0) << k;
}

TEST_F(Headless, OfflineAnswersZero) {
    headless::set_offline(true);
    EXPECT_EQ(plat::network_available(), 0);
    headless::set_offline(false);
    EXPECT_EQ(plat::network_available(), 1);
}

// ---- scripted keys -----------------------------------------------------------

TEST_F(Headless, ASnapshotAtTimeTSeesEveryLineUpToT) {
    // Both lines at 5 for Left are applied before the same snapshot, so Left is never seen down;
    // the Space tap holds 3 ms, down at 8 and up at 11.
    headless::set_key_script(parse_ok("5 down Left\n5 up Left\n5 down Right\n8 tap Space 3\n"));
    uint8_t keys[256];
    struct Want {
        uint32_t at;
        uint8_t left, right, space;
    };
    const Want wants[] = {
        {1, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0x80, 0}, {7, 0, 0x80, 0},
        {8, 0, 0x80, 0x80}, {10, 0, 0x80, 0x80}, {11, 0, 0x80, 0}, {12, 0, 0x80, 0},
    };
    for (const Want& w : wants) {
        // Sleeping to one before the wanted time lets the snapshot's own millisecond land on it;
        // from 0 the first sleep is 0 and the snapshot reads at 1. A snapshot sees every line
        // timed up to the clock after its millisecond, so at 5 Right is already down.
        plat::sleep_ms(w.at - 1 - headless::now());
        ASSERT_EQ(plat::keyboard_snapshot(keys), 1);
        ASSERT_EQ(headless::now(), w.at);
        EXPECT_EQ(keys[key::LEFT], w.left) << "at " << w.at;
        EXPECT_EQ(keys[key::RIGHT], w.right) << "at " << w.at;
        EXPECT_EQ(keys[key::SPACE], w.space) << "at " << w.at;
    }
}

TEST_F(Headless, ATapBetweenSnapshotsIsNotSeen) {
    // Return goes down at 3 and up at 8, both inside the sleep from 1 to 17; a snapshot reports
    // only the state at its own time, so the tap is lost.
    headless::set_key_script(parse_ok("3 tap Return 5"));
    uint8_t keys[256];
    ASSERT_EQ(plat::keyboard_snapshot(keys), 1);  // at 1
    plat::sleep_ms(16);                           // 3..8 pass inside
    ASSERT_EQ(plat::keyboard_snapshot(keys), 1);  // at 18
    EXPECT_EQ(keys[key::RETURN], 0);
}

// Filled in by press_space_at_3 so the test can see when the key source ran and what the script
// had already set.
uint32_t sourceCalls;
uint32_t sourceLastTime;
uint8_t sourceSawSpace;
// Writes into the snapshot's own buffer after the script's lines for that time are applied; it
// sets Left Control at 3 and never clears it.
void press_space_at_3(uint32_t now, uint8_t keys[256]) {
    ++sourceCalls;
    sourceLastTime = now;
    sourceSawSpace = keys[key::SPACE];
    if (now == 3) keys[key::LCONTROL] = 0x80;
}

TEST_F(Headless, KeySourceRunsAfterTheScriptAndItsKeysStayHeld) {
    sourceCalls = 0;
    headless::set_key_script(parse_ok("2 down Space"));
    headless::set_key_source(press_space_at_3);
    uint8_t keys[256];
    plat::keyboard_snapshot(keys);  // 1
    EXPECT_EQ(sourceSawSpace, 0);
    // At 2 the source reads Space as 0x80, showing the script runs before it at each snapshot.
    plat::keyboard_snapshot(keys);  // 2: the script's Space is already down
    EXPECT_EQ(sourceSawSpace, 0x80);
    plat::keyboard_snapshot(keys);  // 3
    EXPECT_EQ(keys[key::LCONTROL], 0x80);
    // At 4 the source sets nothing, yet Left Control still reads 0x80.
    plat::keyboard_snapshot(keys);  // 4
    EXPECT_EQ(keys[key::LCONTROL], 0x80);
    EXPECT_EQ(sourceCalls, 4u);
    EXPECT_EQ(sourceLastTime, 4u);
    plat::sleep_ms(10);
    EXPECT_EQ(sourceCalls, 4u);  // only snapshots call it
}

// ---- audio -------------------------------------------------------------------

struct Pulled {
    // Counts the callback's calls and frames and its largest request; value is written to each
    // left sample and negated on the right.
    int calls = 0;
    int frames = 0;
    int maxFrames = 0;
    float value = 0.25f;
};
// out is interleaved stereo, two floats per frame, so frame i fills out[2i] and out[2i+1].
void fill_constant(void* user, float* out, int frames) {
    Pulled* p = static_cast<Pulled*>(user);
    ++p->calls;
    p->frames += frames;
    if (frames > p->maxFrames) p->maxFrames = frames;
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = p->value;
        out[2 * i + 1] = -p->value;
    }
}

// Audio is pulled one millisecond at a time, 48 frames at AUDIO_RATE, whatever the buffer size:
// the sleep, snapshot and window wait make 12 ms and 12 * 48 frames, with no request above 48.
TEST_F(Headless, AudioIsPulledInStepWithTheClockEvenWithoutCapture) {
    Pulled p;
    ASSERT_EQ(plat::audio_open(headless::AUDIO_RATE, 512, fill_constant, &p), 1);
    EXPECT_EQ(plat::audio_buffer_frames(), 512);
    plat::sleep_ms(10);
    uint8_t keys[256];
    plat::keyboard_snapshot(keys);
    plat::window_event(1);
    EXPECT_EQ(p.frames, 12 * 48);
    EXPECT_EQ(p.maxFrames, 48);
    // After audio_close no more frames are pulled and the buffer size reads 0.
    plat::audio_close();
    EXPECT_EQ(plat::audio_buffer_frames(), 0);
    plat::sleep_ms(5);
    EXPECT_EQ(p.frames, 12 * 48);
}

// With a 20-frame buffer each millisecond's 48 frames come in pieces of at most 20, yet 3 ms still
// total 3 * 48.
TEST_F(Headless, ASmallBufferIsNeverOverfilled) {
    Pulled p;
    ASSERT_EQ(plat::audio_open(headless::AUDIO_RATE, 20, fill_constant, &p), 1);
    plat::sleep_ms(3);
    EXPECT_EQ(p.frames, 3 * 48);
    EXPECT_EQ(p.maxFrames, 20);
}

TEST_F(Headless, AudioOpenRefusesWhatItCannotRender) {
    Pulled p;
    // A rate other than AUDIO_RATE, a zero buffer and a null callback are each refused with 0, and
    // none leaves a device open.
    EXPECT_EQ(plat::audio_open(44100, 512, fill_constant, &p), 0);
    EXPECT_EQ(plat::audio_open(headless::AUDIO_RATE, 0, fill_constant, &p), 0);
    EXPECT_EQ(plat::audio_open(headless::AUDIO_RATE, 512, nullptr, &p), 0);
    EXPECT_EQ(plat::audio_buffer_frames(), 0);
}

TEST_F(Headless, MemoryCaptureHoldsTheMixedOutputWithSilenceWhenClosed) {
    headless::capture_to_memory(true);
    plat::sleep_ms(2);  // no device yet: silence keeps the capture in step
    Pulled p;
    ASSERT_EQ(plat::audio_open(headless::AUDIO_RATE, 256, fill_constant, &p), 1);
    plat::sleep_ms(3);
    const std::vector<float>& c = headless::captured();
    // 2 ms of silence and 3 ms of callback output, at 48 frames and two floats each, make 480
    // floats; float 192 is the first left sample from the callback.
    ASSERT_EQ(c.size(), size_t(5 * 48 * 2));
    EXPECT_EQ(c[0], 0.0f);
    EXPECT_EQ(c[2 * 96 - 1], 0.0f);
    EXPECT_EQ(c[2 * 96], 0.25f);
    EXPECT_EQ(c[2 * 96 + 1], -0.25f);
    headless::clear_captured();
    EXPECT_TRUE(headless::captured().empty());
}

// What a recorder was handed, and how often it was finished.
struct Taken {
    std::vector<int16_t> pcm;
    int finished = 0;
    // Both callbacks capture this, so the Taken must stay alive until its recording is finished;
    // each test below finishes it before the Taken leaves scope.
    headless::Recorder recorder() {
        return {[this](const int16_t* stereo, int frames) { pcm.insert(pcm.end(), stereo, stereo + 2 * frames); },
                [this] { ++finished; }};
    }
};

// Floats become 16-bit samples clipped to 32767 and -32767, so 2.0 and -2.0 give those; 1500 ms
// give 1500 * 48 stereo frames whatever the 512-frame buffer.
TEST_F(Headless, RecorderTakesEveryMillisecondAsClippedSixteenBitStereo) {
    Taken t;
    headless::record_output(t.recorder());
    EXPECT_TRUE(headless::recording());
    Pulled p;
    p.value = 2.0f;  // beyond full scale: clipped, not wrapped
    ASSERT_EQ(plat::audio_open(headless::AUDIO_RATE, 512, fill_constant, &p), 1);
    plat::sleep_ms(1500);
    headless::finish_recording();
    EXPECT_FALSE(headless::recording());
    ASSERT_EQ(t.pcm.size(), 2u * 1500 * 48);
    EXPECT_EQ(t.pcm.front(), 32767);
    EXPECT_EQ(t.pcm.back(), -32767);
    headless::finish_recording();
    EXPECT_EQ(t.finished, 1) << "finished once, not again with none set";
}

// Every way a recording ends finishes it exactly once.
TEST_F(Headless, ARecorderIsFinishedByTheNextOneAndByReset) {
    // Setting a new recorder finishes the old one at once; first holds 2 ms and second 3 ms, 96
    // and 144 frames, taken as silence with no device open.
    Taken first, second;
    headless::record_output(first.recorder());
    plat::sleep_ms(2);
    headless::record_output(second.recorder());
    EXPECT_EQ(first.finished, 1);
    plat::sleep_ms(3);
    headless::reset();
    EXPECT_EQ(second.finished, 1);
    EXPECT_FALSE(headless::recording());
    EXPECT_EQ(first.pcm.size(), 2u * 2 * 48);
    EXPECT_EQ(second.pcm.size(), 2u * 3 * 48) << "silence without a device, in step with the clock";
}

// ---- trace -------------------------------------------------------------------

TEST_F(Headless, TraceLinesCarryTheVirtualTime) {
    // With no sink the line is dropped; in memory each line gets the virtual time in milliseconds
    // and a space in front.
    EXPECT_FALSE(plat::tracing());
    plat::trace("lost");  // nowhere to go
    headless::trace_to_memory(true);
    EXPECT_TRUE(plat::tracing());
    plat::trace("sound_load 1 sounds/a.wav");
    plat::sleep_ms(1234);
    plat::trace("speech_speak \"Hi\"");
    const std::vector<std::string> want = {"0 sound_load 1 sounds/a.wav", "1234 speech_speak \"Hi\""};
    EXPECT_EQ(headless::traced(), want);
    headless::clear_traced();
    EXPECT_TRUE(headless::traced().empty());
}

TEST_F(Headless, TraceFileGetsOneLinePerEvent) {
    std::string path = temp_path("trace.txt");
    // Each line is written with a "\n" after it, trace_flush is needed before the file is read,
    // and an empty path stops tracing.
    headless::trace_to_file(path);
    EXPECT_TRUE(plat::tracing());
    plat::sleep_ms(5);
    plat::trace("sound_play 3 loop");
    plat::trace("speech_stop");
    headless::trace_flush();
    EXPECT_EQ(read_file(path), "5 sound_play 3 loop\n5 speech_stop\n");
    headless::trace_to_file("");
    EXPECT_FALSE(plat::tracing());
    std::remove(path.c_str());
}

// ---- the run's limit ---------------------------------------------------------

TEST_F(Headless, UntilEndsTheRunWithThreeAtThatMillisecond) {
    // Both paths are fixed before the fork so parent and child share them; the child's frame count
    // is a static because the data lambda captures nothing and can still reach it.
    std::string tracePath = temp_path("until.txt");
    std::string countPath = temp_path("until.count");
    // The child's clock passes the limit of 100 inside the second sleep, so it traces the exit at
    // 100 and exits with 3, never reaching the later trace or _Exit(0); before exiting it finishes
    // the recorder with exactly 100 * 48 frames.
    EXPECT_EXIT(
        {
            headless::trace_to_file(tracePath);
            // The child's recorder leaves the frames it took and whether it
            // was finished in a file the parent reads.
            static uint32_t frames = 0;
            headless::record_output({[](const int16_t*, int n) { frames += static_cast<uint32_t>(n); },
                                     [countPath] { std::ofstream(countPath) << frames << " finished"; }});
            headless::set_until(100);
            plat::sleep_ms(60);
            plat::trace("speech_stop");
            plat::sleep_ms(60);
            plat::trace("never");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    // The parent reads files the child wrote, found because run_tag gives both the same names.
    EXPECT_EQ(read_file(tracePath), "60 speech_stop\n100 exit 3\n");
    EXPECT_EQ(read_file(countPath), std::to_string(100 * 48) + " finished") << "every frame, then finished";
    std::remove(tracePath.c_str());
    std::remove(countPath.c_str());
}

// Other ways the clock reaches the limit; each must end the run with 3.
struct UntilCase {
    // run is a plain function pointer, so the lambdas in the table capture nothing.
    const char* name;
    void (*run)();
};

TEST_F(Headless, UntilEndsTheRunHoweverTheClockGetsThere) {
    // A limit the clock has already passed ends the run at once; in the second case snapshot,
    // window wait and snapshot bring the clock to 1, 2 and 3.
    const UntilCase cases[] = {
        {"already passed: at once",
         [] {
             plat::sleep_ms(10);
             headless::set_until(5);
         }},
        {"by snapshots and window waits",
         [] {
             headless::set_until(3);
             uint8_t keys[256];
             plat::keyboard_snapshot(keys);
             plat::window_event(1);
             plat::keyboard_snapshot(keys);
         }},
    };
    for (const UntilCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs in its own child, which must exit with 3 before reaching _Exit(0).
        EXPECT_EXIT(
            {
                c.run();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(3), "");
    }
}

}  // namespace
