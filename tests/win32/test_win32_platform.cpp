// The Win32 platform's own parts, run under Wine (and on Windows): the key
// numbering from key messages, taps between snapshots, the executable's path,
// the socket probe, the clock's sleep, the time that passes while there is no
// sound device, and SAPI either speaking into the sink or failing plainly.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/speech.h"
#include "platform/host/win32/utf16.h"
#include "platform/win32/internal.h"
#include "platform/win32/speech_sapi.h"

namespace {

// lParam of a key message: the scan code in bits 16-23, bit 24 for E0.
LPARAM key_lparam(int scan, bool extended) {
    return static_cast<LPARAM>((scan & 0xFF) << 16) | (extended ? (1 << 24) : 0) | 1;
}

TEST(Win32Keys, ScanCodesKeepLookAlikeKeysApart) {
    struct {
        const char* key;
        WPARAM vk;
        int scan;
        bool extended;
        uint8_t code;
    } cases[] = {
        {"left Control", VK_CONTROL, 0x1D, false, 0x1D},
        {"right Control", VK_CONTROL, 0x1D, true, 0x9D},
        {"Return", VK_RETURN, 0x1C, false, 0x1C},
        {"keypad Enter", VK_RETURN, 0x1C, true, 0x9C},
        {"Up", VK_UP, 0x48, true, 0xC8},
        {"keypad 8 (Up)", VK_NUMPAD8, 0x48, false, 0x48},
        {"Left", VK_LEFT, 0x4B, true, 0xCB},
        {"Page Up", VK_PRIOR, 0x49, true, 0xC9},
        {"Escape", VK_ESCAPE, 0x01, false, 0x01},
        {"F12", VK_F12, 0x58, false, 0x58},
        {"right Shift", VK_SHIFT, 0x36, false, 0x36},
        {"right Alt", VK_MENU, 0x38, true, 0xB8},
        // Windows reports Num Lock extended and Pause not: the other way round.
        {"Num Lock", VK_NUMLOCK, 0x45, true, 0x45},
        {"Pause", VK_PAUSE, 0x45, false, 0xC5},
        {"a key made up by software", VK_F1, 0x00, false, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win32::scan_code(c.vk, key_lparam(c.scan, c.extended)), c.code) << c.key;
}

// A letter key arrives with the layout's letter as its virtual key and the
// key's place as its scan code: the game hears the letter.
TEST(Win32Keys, LettersFollowTheLayoutAndTheRestStaysPut) {
    struct {
        const char* key;
        WPARAM vk;
        int scan;
        uint8_t code;
    } cases[] = {
        {"R on Dvorak (where US has O)", 'R', 0x18, 0x13},
        {"P on Bépo (where US has E)", 'P', 0x12, 0x19},
        {"S on Colemak (where US has D)", 'S', 0x20, 0x1F},
        {"A on AZERTY (where US has Q)", 'A', 0x10, 0x1E},
        {"C, H and L on US", 'C', 0x2E, 0x2E},
        {"H made up by software, with no scan code", 'H', 0x00, 0x23},
        {"Control on AZERTY", VK_CONTROL, 0x1D, 0x1D},
        {"a digit stays put", '1', 0x02, 0x02},
        {"Space", VK_SPACE, 0x39, 0x39},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::scan_code(c.vk, key_lparam(c.scan, false)), c.code) << c.key;
}

MSG key_msg(UINT message, WPARAM vk, int scan, bool extended, DWORD time) {
    MSG m{};
    m.message = message;
    m.wParam = vk;
    m.lParam = key_lparam(scan, extended);
    m.time = time;
    return m;
}

TEST(Win32Keys, AltGrsControlIsNoKeyButARealControlIs) {
    const MSG altDown = key_msg(WM_SYSKEYDOWN, VK_MENU, 0x38, true, 1000);
    const MSG altUp = key_msg(WM_KEYUP, VK_MENU, 0x38, true, 1000);
    struct {
        const char* what;
        MSG control, next;
        bool fake;
    } cases[] = {
        {"AltGr pressed", key_msg(WM_KEYDOWN, VK_CONTROL, 0x1D, false, 1000), altDown, true},
        {"AltGr let go", key_msg(WM_KEYUP, VK_CONTROL, 0x1D, false, 1000), altUp, true},
        {"left Control, then right Alt later", key_msg(WM_KEYDOWN, VK_CONTROL, 0x1D, false, 990), altDown, false},
        {"left Control, then left Alt", key_msg(WM_KEYDOWN, VK_CONTROL, 0x1D, false, 1000),
         key_msg(WM_SYSKEYDOWN, VK_MENU, 0x38, false, 1000), false},
        {"right Control with right Alt", key_msg(WM_KEYDOWN, VK_CONTROL, 0x1D, true, 1000), altDown, false},
        {"left Control down as right Alt goes up", key_msg(WM_KEYDOWN, VK_CONTROL, 0x1D, false, 1000), altUp,
         false},
    };
    for (const auto& c : cases) EXPECT_EQ(win32::is_altgr_control(c.control, c.next), c.fake) << c.what;
}

// The key table between snapshots, in steps: d a press of Return, r its
// auto-repeat, u its release, l the focus lost, and s a snapshot, whose
// expected Return (1 down, 0 up) is the next character. A tap whose press and
// release wait in the queue for the same snapshot is down in that snapshot.
TEST(Win32Keys, ATapBetweenTwoSnapshotsIsSeenOnce) {
    const LPARAM returnKey = key_lparam(0x1C, false);
    struct {
        const char* steps;
    } cases[] = {
        {"dus1s0"},        // a tap shorter than a frame
        {"ds1s1us0"},      // held across snapshots
        {"dudus1s0"},      // two taps in one frame: one press
        {"ds1rrus0"},      // auto-repeats press nothing again
        {"s0duls0"},       // a tap, then the focus lost: nothing
        {"ds1uds1s1us0"},  // let go and pressed again in one frame: still down
    };
    for (const auto& c : cases) {
        win32::keys_lost();
        uint8_t keys[256];
        for (const char* p = c.steps; *p; ++p) {
            switch (*p) {
            case 'd': win32::key_message(WM_KEYDOWN, VK_RETURN, returnKey); break;
            case 'r': win32::key_message(WM_KEYDOWN, VK_RETURN, returnKey | (LPARAM(1) << 30)); break;
            case 'u': win32::key_message(WM_KEYUP, VK_RETURN, returnKey | (LPARAM(3) << 30)); break;
            case 'l': win32::keys_lost(); break;
            case 's':
                win32::keys_seen(keys);
                EXPECT_EQ(keys[0x1C], p[1] == '1' ? 0x80 : 0) << c.steps << " at " << (p - c.steps);
                ++p;
                break;
            default: break;
            }
        }
    }
}

TEST(Win32Host, ExecutableDirHoldsThisProgram) {
    std::string dir = plat::executable_dir();
    ASSERT_GT(dir.size(), 2u);
    EXPECT_NE(dir.back(), '\\') << dir;
    std::string exe = dir + "\\" SKYREND_TEST_PROGRAM;  // the program these tests are linked into
    EXPECT_NE(GetFileAttributesW(win32::widen(exe).c_str()), INVALID_FILE_ATTRIBUTES) << exe;
}

TEST(Win32Host, TheSocketLayerIsThereAndProbedTwice) {
    EXPECT_EQ(plat::network_available(), 1);
    EXPECT_EQ(plat::network_available(), 1);  // the probe cleans up after itself
}

TEST(Win32Clock, SleepNeverEndsEarly) {
    for (uint32_t ms : {1u, 5u, 16u}) {
        auto start = std::chrono::steady_clock::now();
        plat::sleep_ms(ms);
        double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(took, ms - 0.05) << ms;
    }
    uint32_t a = plat::ticks_ms();
    plat::sleep_ms(20);
    EXPECT_GE(plat::ticks_ms() - a, 20u);
}

// Frames the mixer was told passed unheard, and frames it filled.
std::atomic<long> unheard{0}, heard{0};
void count_frames(void*, float* out, int frames) { (out ? heard : unheard) += frames; }

// With no device the output goes on looking for one, and the time meanwhile
// reaches the mixer, so sounds started then are not played late.
TEST(Win32Audio, WithoutADeviceTimeStillPasses) {
    constexpr int RATE = 48000;
    if (plat::audio_open(RATE, 480, count_frames, nullptr)) {
        plat::audio_close();
        GTEST_SKIP() << "a sound device is there";
    }
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    long passed = unheard.load();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    plat::audio_close();
    EXPECT_EQ(heard.load(), 0);
    EXPECT_GT(passed, static_cast<long>((ms - 100) * RATE / 1000));
    EXPECT_LT(passed, static_cast<long>((ms + 100) * RATE / 1000));
}

// The player's words a minute become SAPI's steps around the user's own rate.
TEST(Win32Speech, RateStepsCountFromTheUsersOwnRate) {
    struct Row { long user; int wpm; long step; } rows[] = {
        {0, 175, 0}, {3, 175, 3}, {0, 0, 0}, {-4, 0, -4},  // usual rate, or none asked: the user's
        {0, 525, 10}, {0, 58, -10}, {0, 303, 5},           // 3x, a third, the square root of 3
        {5, 450, 10}, {-8, 80, -10},                       // never past SAPI's ends
    };
    for (const Row& r : rows) EXPECT_EQ(win32::sapi_rate(r.user, r.wpm), r.step) << r.user << " " << r.wpm;
}

// A sink that keeps count of what the engine wrote.
class CountingSink final : public plat::PcmSink {
public:
    bool open(int rate, int channels) override {
        rate_ = rate;
        return channels == 1;
    }
    int write(const int16_t*, int frames) override {
        written += frames;
        return frames;
    }
    int pending() override { return 0; }
    void flush() override { ++flushes; }
    void close() override {}
    std::atomic<int> written{0}, flushes{0};
    int rate_ = 0;
};

// Under Wine SAPI cannot render (its stream calls are not implemented): the
// engine is refused with a reason naming SAPI. On Windows it speaks.
TEST(Win32Speech, SapiSpeaksIntoTheSinkOrSaysWhyNot) {
    CountingSink sink;
    std::string why;
    auto engine = win32::open_sapi_engine(sink, why);
    if (!engine) {
        EXPECT_EQ(why.rfind("SAPI", 0), 0u) << why;
        EXPECT_EQ(sink.written.load(), 0);
        return;
    }
    EXPECT_EQ(engine->speak("Hello from the speech bus."), 1);
    for (int i = 0; i < 500 && sink.written.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(sink.written.load(), 0);
    EXPECT_GT(sink.rate_, 0);
    EXPECT_EQ(engine->stop(), 1);
    EXPECT_GE(sink.flushes.load(), 1);
}

}  // namespace
