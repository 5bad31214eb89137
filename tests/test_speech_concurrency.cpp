// The game thread storms the speech service with speaks and stops while
// another thread pulls the mixer, as the audio device does, and the espeak-ng
// worker synthesises into the stream in between. Built and run under
// ThreadSanitizer by `make tsan`; here it also checks that the last stop
// really silences the output and that the engine always ends promptly.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/speech/speech_engines.h"
#include "runtime/mixer.h"
#include "runtime/sound.h"
#include "runtime/sound_query.h"
#include "runtime/speech.h"

namespace {

constexpr int BLOCK = 512;           // frames per pull, as the real device asks
constexpr float AUDIBLE = 0.01f;     // -40 dBFS

// The device: pulls blocks until told to stop, keeping the loudest sample of
// every block and watching for values out of range.
struct MixThread {
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> audibleBlocks{0};
    std::atomic<bool> insane{false};
    std::atomic<float> lastPeak{0.0f};
    std::thread thread;
    void start() {
        thread = std::thread([this] {
            std::vector<float> out(2 * BLOCK);
            while (!stop.load()) {
                std::fill(out.begin(), out.end(), 0.0f);
                sound_mixer().mix(out.data(), BLOCK);
                float p = 0;
                for (float x : out) {
                    if (!(x >= -1.0f && x <= 1.0f)) insane = true;
                    p = std::max(p, std::fabs(x));
                }
                lastPeak = p;
                if (p > AUDIBLE) audibleBlocks++;
                blocks++;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    void wait_blocks(long n) {
        for (long until = blocks.load() + n; blocks.load() < until;) std::this_thread::yield();
    }
    void join() {
        stop = true;
        thread.join();
    }
};

class SpeechConcurrency : public ::testing::Test {
protected:
    void SetUp() override {
        headless::reset();
        headless::trace_to_memory(true);
        ASSERT_EQ(sound_init(), 1);
    }
    void TearDown() override {
        speech_shutdown();
        sound_shutdown();
        headless::reset();
    }
    void use_espeak() {
        std::string why;
        auto engine = speech::make_espeak_engine(speech_pcm_sink(), &why);
        ASSERT_NE(engine, nullptr) << why;
        speech_init_with(std::move(engine));
    }
};

const char* kTexts[] = {"Ships killed: 12", "Your health: 3", "Start game", "",
                        "Caf\xE9 \x80 \x93quoted\x94", "You died, killing 5 ships."};

TEST_F(SpeechConcurrency, SpeakAndStopStormsAgainstTheMixer) {
    MixThread mixer;
    mixer.start();
    std::mt19937 rng(4242);
    for (int round = 0; round < 3; ++round) {
        use_espeak();
        for (int n = 0; n < 3000; ++n) {
            if (rng() % 3 == 0)
                speech_stop();
            else
                speech_speak(kTexts[rng() % std::size(kTexts)]);
            if (n % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        speech_speak("A last sentence to be cut off.");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        speech_stop();
        mixer.wait_blocks(2);  // the block running at the stop, then one more
        mixer.wait_blocks(1);
        EXPECT_LT(mixer.lastPeak.load(), 1e-6f) << "round " << round;
        speech_shutdown();
    }
    mixer.join();
    EXPECT_FALSE(mixer.insane.load());
    EXPECT_GT(mixer.audibleBlocks.load(), 0) << "the storm let some speech through";
    EXPECT_EQ(headless::traced().size(), 3u * (3000 + 2));
}

// A text longer than the stream holds leaves the worker waiting for room; the
// end of the engine must not wait for that room.
TEST_F(SpeechConcurrency, ShutdownEndsAWorkerWaitingForRoom) {
    use_espeak();
    std::string longText;
    for (int i = 0; i < 60; ++i) longText += "The ships come down one after another. ";
    speech_speak(longText);
    speech_speak("Queued behind it.");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // nobody plays: the ring fills
    speech_shutdown();  // a worker that keeps waiting hangs here
    std::string why;
    EXPECT_NE(speech::make_espeak_engine(speech_pcm_sink(), &why), nullptr) << "the library was let go: " << why;
}

}  // namespace
