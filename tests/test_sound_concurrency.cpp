// The game thread works the sound service hard while another thread runs the
// mix callback and a third feeds a stream, as the device and the speech
// worker do. Built and run under ThreadSanitizer by `make tsan`; here it also
// checks that everything ends freed and that the output stayed sane.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "runtime/mixer.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/sound_query.h"
#include "support/data_tree.h"

namespace fs = std::filesystem;

namespace {

// The device: mixes blocks until told to stop, checking every sample.
struct MixThread {
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<bool> insane{false};
    std::thread thread;
    void start() {
        thread = std::thread([this] {
            std::vector<float> out(2 * 512);
            while (!stop.load()) {
                sound_mixer().mix(out.data(), 512);
                for (float x : out)
                    if (!(x >= -1.0f && x <= 1.0f)) insane = true;
                blocks++;
            }
        });
    }
    void join() {
        stop = true;
        thread.join();
    }
};

class SoundConcurrency : public ::testing::Test {
protected:
    fixture::DataTree data{"sound-mt"};
    void SetUp() override {
        data.writeWav("a.wav", fixture::sine(4410, 440, 44100), 44100);
        data.writeWav("b.wav", fixture::sine(300, 1000, 22050), 22050);
        data.writeWav("c.wav", fixture::sine(48000, 220, 48000), 48000);
        set_data_root(data.path());
        forget_resolved_paths();
        headless::reset();
        ASSERT_EQ(sound_init(), 1);
    }
    void TearDown() override {
        sound_shutdown();
    }
};

// One random game operation on the handles held.
void game_step(std::mt19937& rng, std::vector<int>& held) {
    static const char* files[] = {"a.wav", "B.WAV", "c.wav", "missing.wav"};
    int pick = static_cast<int>(rng() % 10);
    if (held.empty() || (pick == 0 && held.size() < 200)) {
        held.push_back(sound_load(ANY_ID, files[rng() % 4]));
        return;
    }
    size_t i = rng() % held.size();
    int h = held[i];
    switch (pick) {
    case 1: sound_play(h, static_cast<int>(rng() % 2)); break;
    case 2: sound_stop(h); break;
    case 3: sound_set_volume(h, static_cast<int>(rng() % 120) - 10); break;
    case 4: sound_set_pan(h, static_cast<int>(rng() % 240) - 120); break;
    case 5: sound_set_frequency(h, static_cast<int>(rng() % 100000)); break;
    case 6: sound_free(h); held.erase(held.begin() + static_cast<long>(i)); break;
    case 7: sound_release_when_finished(h); held.erase(held.begin() + static_cast<long>(i)); break;
    default: sound_play(h); break;
    }
}

TEST_F(SoundConcurrency, TheGameThreadAndTheMixerNeverTrip) {
    MixThread mixer;
    mixer.start();
    int stream = sound_stream_open(22050, 1);
    ASSERT_GT(stream, 0);
    std::atomic<bool> writing{true};
    std::atomic<long> written{0};
    std::thread speech([&] {
        std::vector<int16_t> pcm(441);
        for (size_t k = 0; k < pcm.size(); ++k) pcm[k] = static_cast<int16_t>(8000 * std::sin(k * 0.3));
        for (int n = 0; writing.load(); ++n) {
            written += sound_stream_write(stream, pcm.data(), static_cast<int>(pcm.size()));
            if (n % 7 == 0) sound_stream_flush(stream);
            if (sound_stream_pending(stream) > 22050) std::this_thread::yield();
        }
    });
    std::mt19937 rng(12345);
    std::vector<int> held;
    for (int n = 0; n < 40000; ++n) game_step(rng, held);
    writing = false;
    speech.join();
    // Released while playing: the mixer hands them back as they end; some
    // play at 100 Hz for minutes, and the shutdown frees those.
    for (int h : held) sound_release_when_finished(h);
    for (long until = mixer.blocks.load() + 20; mixer.blocks.load() < until;) std::this_thread::yield();
    sound_stream_flush(stream);
    for (long until = mixer.blocks.load() + 2; mixer.blocks.load() < until;) std::this_thread::yield();
    EXPECT_EQ(sound_stream_pending(stream), 0);
    mixer.join();
    sound_stream_close(stream);
    sound_shutdown();
    EXPECT_EQ(sound_live_voices(), 0);
    EXPECT_FALSE(mixer.insane.load());
    EXPECT_GT(written.load(), 0);
    std::printf("mixer blocks rendered meanwhile: %ld\n", mixer.blocks.load());
}

TEST_F(SoundConcurrency, TwoThreadsMayWriteAndFlushOneStream) {
    MixThread mixer;
    mixer.start();
    int stream = sound_stream_open(22050, 2);
    ASSERT_GT(stream, 0);
    auto writer = [&] {
        std::vector<int16_t> pcm(2 * 300, 1000);
        for (int n = 0; n < 3000; ++n) {
            sound_stream_write(stream, pcm.data(), 300);
            if (n % 50 == 0) sound_stream_flush(stream);
        }
    };
    std::thread a(writer), b(writer);
    a.join();
    b.join();
    sound_stream_flush(stream);
    EXPECT_EQ(sound_stream_pending(stream), 0);
    mixer.join();
    sound_stream_close(stream);
    EXPECT_FALSE(mixer.insane.load());
}

}  // namespace
