// The sound service as the game sees it, on the headless platform: the laws,
// the play/stop/free rules, handles and numbered ids, release-when-finished,
// the stream voice and the trace. Output is read back from the capture.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "runtime/mixer.h"
#include "runtime/mixer_stream.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/sound_cache.h"
#include "runtime/sound_query.h"
#include "runtime/sound_laws.h"
#include "runtime/speech_sink.h"
#include "support/data_tree.h"
#include "support/odd_files.h"

namespace fs = std::filesystem;

namespace {

class SoundTest : public ::testing::Test {
protected:
    fixture::DataTree data{"sound"};

    void SetUp() override {
        // ramp.wav: sample k = 4k at 48 kHz, so the output at frame k of a
        // play is 4k/32768 exactly (no resampling at the device's own rate).
        std::vector<int16_t> ramp(4800);
        for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<int16_t>(4 * k);
        data.writeWav("sounds/ramp.wav", ramp, 48000);
        std::vector<int16_t> full(48000, 32767);  // a second of full scale
        data.writeWav("sounds/Full.wav", full, 48000);
        data.writeWav("sounds/tone.wav", fixture::sine(44100, 1000, 44100, 20000), 44100);
        data.write("sounds/bad.wav", "not a wave file at all");
        set_data_root(data.path());
        forget_resolved_paths();
        headless::reset();
        headless::capture_to_memory(true);
        ASSERT_EQ(sound_init(), 1);
    }
    void TearDown() override {
        sound_shutdown();
        headless::reset();
    }
    // The left and right sample the voices rendered at frame `frame` of the
    // capture (it comes out the limiter's look-ahead later).
    // Out of range (not yet captured) throws, and the test fails, rather than
    // reading whatever lies past the end.
    float left(size_t frame) { return headless::captured().at(2 * (frame + Mixer::LATENCY)); }
    float right(size_t frame) { return headless::captured().at(2 * (frame + Mixer::LATENCY) + 1); }
    size_t rendered() { return headless::captured().size() / 2 - Mixer::LATENCY; }
    float peak_from(size_t frame, int ch) {
        float p = 0;
        const auto& c = headless::captured();
        for (size_t i = 2 * (frame + Mixer::LATENCY) + static_cast<size_t>(ch); i < c.size(); i += 2)
            p = std::max(p, std::fabs(c[i]));
        return p;
    }
};

float law(int hundredths) { return static_cast<float>(std::pow(10.0, hundredths / 2000.0)); }

// ---- the laws ----------------------------------------------------------------

TEST(SoundLaws, TableAtTheSelectedValues) {
    const std::pair<int, int> rows[] = {{0, 0},     {1, 6000},  {2, 6602},  {3, 6954},   {4, 7204},
                                        {5, 7397},  {10, 8000}, {20, 8602}, {25, 8795},  {50, 9397},
                                        {75, 9750}, {90, 9908}, {99, 9991}, {100, 10000}};
    for (auto [i, t] : rows) EXPECT_EQ(attenuation_table()[static_cast<size_t>(i)], t) << "T[" << i << "]";
}

// No device at start: sounds load and play unheard while the platform keeps
// trying; the device that comes later plays what is played from then on,
// never what was due before it (sounds or speech).
TEST_F(SoundTest, WithoutADeviceTimePassesAndTheDeviceThatComesIsUsed) {
    sound_shutdown();
    headless::set_audio_device(false);
    EXPECT_EQ(sound_init(), 0);
    int h = sound_load(ANY_ID, "sounds/ramp.wav");
    ASSERT_NE(h, 0) << "sounds load while no device is open";
    int stream = sound_stream_open(48000, 1);
    ASSERT_NE(stream, 0);
    std::vector<int16_t> speech(4800, 10000);
    EXPECT_EQ(sound_stream_write(stream, speech.data(), 4800), 4800);
    sound_play(h);
    headless::advance(150);  // longer than both
    SoundState state;
    ASSERT_TRUE(sound_inspect(h, state));
    EXPECT_FALSE(state.playing) << "the sound ended unheard";
    EXPECT_EQ(sound_stream_pending(stream), 0);
    headless::clear_captured();
    headless::set_audio_device(true);
    headless::advance(20);
    EXPECT_EQ(peak_from(0, 0), 0.0f) << "nothing stale plays when the device comes";
    sound_play(h);
    headless::advance(20);
    EXPECT_GT(peak_from(0, 0), 0.0f) << "the sound loaded without a device plays";
    sound_stream_close(stream);
}

TEST_F(SoundTest, VolumeLawAndClamp) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");
    const std::pair<int, int> rows[] = {{1, -4000}, {10, -2000}, {25, -1205}, {50, -603}, {75, -250},
                                        {90, -92},  {99, -9},    {100, 0},    {150, 0},   {0, -10000},
                                        {-5, -10000}};
    for (auto [percent, att] : rows) {
        EXPECT_EQ(sound_set_volume(h, percent), 1);
        SoundState s;
        ASSERT_TRUE(sound_inspect(h, s));
        EXPECT_EQ(s.volume, att) << "volume " << percent;
    }
}

TEST_F(SoundTest, PanLawAndClamp) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");
    const std::pair<int, int> rows[] = {{1, 9},       {10, 92},      {25, 250},  {50, 603},   {75, 1205},
                                        {90, 2000},   {99, 4000},    {100, 10000}, {250, 10000}, {0, 0},
                                        {-50, -603},  {-100, -10000}, {-300, -10000}};
    for (auto [pan, att] : rows) {
        sound_set_pan(h, pan);
        SoundState s;
        ASSERT_TRUE(sound_inspect(h, s));
        EXPECT_EQ(s.pan, att) << "pan " << pan;
    }
}

TEST(SoundLaws, ChannelGainsAddVolumeAndThePanOfThatSide) {
    struct Row { int volume, pan; float left, right; };
    const Row rows[] = {
        {0, 603, law(-603), 1.0f},          // pan 50: the left loses 603, the right nothing
        {0, -603, 1.0f, law(-603)},
        {-4000, 0, law(-4000), law(-4000)}, // volume 1: quiet, not silent
        {-603, 10000, 0.0f, law(-603)},     // pan +100 silences the left
        {-10000, 0, 0.0f, 0.0f},            // volume 0 is silence
        {-6000, 4000, 0.0f, law(-6000)},    // together 10000 or more: silent
    };
    for (const Row& r : rows) {
        ChannelGains g = channel_gains(r.volume, r.pan);
        EXPECT_FLOAT_EQ(g.left, r.left) << r.volume << " " << r.pan;
        EXPECT_FLOAT_EQ(g.right, r.right) << r.volume << " " << r.pan;
    }
}

TEST_F(SoundTest, WhatTheChannelsReceiveIsTheLaw) {
    int h = sound_load(ANY_ID, "sounds/Full.wav");
    sound_set_volume(h, 50);
    sound_set_pan(h, 50);
    sound_play(h);
    headless::advance(20);
    float full = 32767.0f / 32768.0f;
    EXPECT_NEAR(left(500), full * law(-603 - 603), 1e-6);
    EXPECT_NEAR(right(500), full * law(-603), 1e-6);
}

// ---- play, stop, free --------------------------------------------------------

TEST_F(SoundTest, PlayingAgainRestartsTheOneVoice) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");
    sound_play(h);
    headless::advance(10);
    sound_play(h);
    headless::advance(8);
    // Frame 480 is where the second play began: the ramp from its start,
    // under the first play fading out; once that has faded, the ramp alone.
    for (size_t k = 0; k < Mixer::FADE_FRAMES; ++k)
        ASSERT_GE(left(480 + k), 4.0f * k / 32768.0f) << k;
    for (size_t k = Mixer::FADE_FRAMES; k < Mixer::FADE_FRAMES + 96; ++k)
        ASSERT_FLOAT_EQ(left(480 + k), 4.0f * k / 32768.0f) << k;
    EXPECT_NEAR(left(480), left(479), 0.001f);  // no step where it restarted
}

TEST_F(SoundTest, LoopThenOncePlaysOnceAndStops) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");  // 100 ms
    sound_play(h, SOUND_LOOP);
    headless::advance(150);
    SoundState s;
    ASSERT_TRUE(sound_inspect(h, s));
    EXPECT_TRUE(s.playing);
    EXPECT_GT(left(100 * 48 + 10), 0.0f);  // the loop came round
    sound_play(h);
    headless::advance(120);
    ASSERT_TRUE(sound_inspect(h, s));
    EXPECT_FALSE(s.playing);
    EXPECT_EQ(peak_from(250 * 48 + 4, 0), 0.0f);
}

TEST_F(SoundTest, StopRewindsAndKeepsTheProperties) {
    int h = sound_load(ANY_ID, "sounds/Full.wav");
    sound_set_volume(h, 25);
    sound_set_pan(h, -50);
    sound_set_frequency(h, 24000);
    sound_play(h, SOUND_LOOP);
    headless::advance(5);
    sound_stop(h);
    SoundState s;
    ASSERT_TRUE(sound_inspect(h, s));
    EXPECT_EQ(s.volume, -1205);
    EXPECT_EQ(s.pan, -603);
    EXPECT_EQ(s.frequency, 24000);
    EXPECT_FALSE(s.playing);
    headless::clear_captured();
    headless::advance(8);
    EXPECT_EQ(peak_from(Mixer::FADE_FRAMES, 0), 0.0f);  // faded out, then silent
    sound_play(h);
    headless::advance(10);
    EXPECT_NEAR(right(384 + 250), 32767.0f / 32768.0f * law(-1205 - 603), 1e-5);
    EXPECT_NEAR(left(384 + 250), 32767.0f / 32768.0f * law(-1205), 1e-5);
}

TEST_F(SoundTest, PropertiesSetWhileStoppedApplyAtTheNextPlay) {
    int h = sound_load(ANY_ID, "sounds/Full.wav");
    sound_set_volume(h, 10);
    sound_set_pan(h, 100);
    sound_play(h);
    headless::advance(6);
    // The file starts at full scale, so it fades in; after that the law's
    // level, with no glide from the old volume (which would take 256 frames).
    EXPECT_EQ(left(200), 0.0f);
    EXPECT_NEAR(right(200), 32767.0f / 32768.0f * law(-2000), 1e-6);
}

TEST_F(SoundTest, FreeWhilePlayingFadesOutAndKillsTheHandle) {
    int h = sound_load(ANY_ID, "sounds/Full.wav");
    sound_play(h, SOUND_LOOP);
    headless::advance(5);
    EXPECT_EQ(sound_free(h), 1);
    headless::clear_captured();
    headless::advance(8);
    EXPECT_EQ(peak_from(Mixer::FADE_FRAMES, 0), 0.0f);
    EXPECT_EQ(sound_play(h), 0);
    EXPECT_EQ(sound_set_volume(h, 50), 0);
    EXPECT_EQ(sound_stop(h), 0);
    EXPECT_EQ(sound_free(h), 0);
    EXPECT_EQ(sound_live_voices(), 0);
}

TEST_F(SoundTest, AFreedHandleStaysDeadWhenItsSlotIsReused) {
    std::vector<int> dead;
    for (int i = 0; i < 500; ++i) {
        int h = sound_load(ANY_ID, "sounds/ramp.wav");
        ASSERT_GT(h, 0);
        for (int d : dead) ASSERT_NE(h, d);
        sound_free(h);
        dead.push_back(h);
    }
    int live = sound_load(ANY_ID, "sounds/ramp.wav");
    for (int d : dead) EXPECT_EQ(sound_play(d), 0);
    EXPECT_EQ(sound_play(live), 1);
}

TEST_F(SoundTest, NothingHappensOnValuesThatNameNoSound) {
    for (int v : {0, 1, 63, -1, -7, 65536, 123456789, 0x7FFFFFFF}) {
        EXPECT_EQ(sound_play(v), 0) << v;
        EXPECT_EQ(sound_stop(v), 0) << v;
        EXPECT_EQ(sound_set_volume(v, 50), 0) << v;
        EXPECT_EQ(sound_set_pan(v, 50), 0) << v;
        EXPECT_EQ(sound_set_frequency(v, 22050), 0) << v;
        EXPECT_EQ(sound_free(v), 0) << v;
        EXPECT_EQ(sound_release_when_finished(v), 0) << v;
    }
}

TEST_F(SoundTest, FailedLoadsGiveZero) {
    EXPECT_EQ(sound_load(ANY_ID, "sounds/missing.wav"), 0);
    EXPECT_EQ(sound_load(ANY_ID, "sounds/bad.wav"), 0);
    EXPECT_EQ(sound_load(-2, "sounds/ramp.wav"), 0);
}

// A broken install is obvious: each distinct file that cannot be played is
// named once with its reason, five at most; the rest are counted at the end.
TEST_F(SoundTest, FilesThatCannotBePlayedAreNamedOnceWithTheirReason) {
    const std::string s = data.path() + "/sounds/";
    if (!support::make_fifo(s + "fifo.wav")) GTEST_SKIP() << "no FIFOs on this system";
    fs::create_directories(s + "folder.wav");
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"missing.wav", "bad.wav", "fifo.wav", "folder.wav", "ramp.wav"})
            sound_free(sound_load(ANY_ID, std::string("sounds/") + name));
    for (int k = 1; k <= 4; ++k) sound_load(ANY_ID, "sounds/gone" + std::to_string(k) + ".wav");
    sound_shutdown();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "skyrend: sound file sounds/missing.wav cannot be played: missing\n"
                   "skyrend: sound file " + s + "bad.wav cannot be played: not a RIFF file\n"
                   "skyrend: sound file " + s + "fifo.wav cannot be played: not a regular file\n"
                   "skyrend: sound file " + s + "folder.wav cannot be played: a folder\n"
                   "skyrend: sound file sounds/gone1.wav cannot be played: missing\n"
                   "skyrend: ...and 3 more sound files could not be played\n");
    ASSERT_EQ(sound_init(), 1);
}

TEST_F(SoundTest, PathsAreMatchedWithoutRegardToCase) {
    EXPECT_GT(sound_load(ANY_ID, "Sounds\\FULL.WAV"), 0);
    EXPECT_GT(sound_load(ANY_ID, "SOUNDS/full.wav"), 0);
}

TEST_F(SoundTest, FrequencyOutsideTheRangeKeepsThePreviousRate) {
    int h = sound_load(ANY_ID, "sounds/tone.wav");
    struct Row { int hz; int result; int after; };
    const Row rows[] = {{22050, 1, 22050}, {99, 0, 22050}, {100, 1, 100},     {0, 0, 100},
                        {-44100, 0, 100},  {200000, 1, 200000}, {200001, 0, 200000}, {75000, 1, 75000}};
    for (const Row& r : rows) {
        EXPECT_EQ(sound_set_frequency(h, r.hz), r.result) << r.hz;
        SoundState s;
        ASSERT_TRUE(sound_inspect(h, s));
        EXPECT_EQ(s.frequency, r.after) << r.hz;
    }
}

TEST_F(SoundTest, TwiceTheRateHalvesTheLength) {
    int h = sound_load(ANY_ID, "sounds/Full.wav");
    sound_set_frequency(h, 96000);
    sound_play(h);
    headless::advance(600);
    size_t last = 0;
    for (size_t k = 0; k < rendered(); ++k)
        if (left(k) != 0.0f) last = k;
    EXPECT_NEAR(static_cast<double>(last + 1), 24000.0, 2.0);
}

TEST_F(SoundTest, LoadingTheSameFileSharesItsSamplesButNotItsVoice) {
    int a = sound_load(ANY_ID, "sounds/Full.wav");
    int b = sound_load(ANY_ID, "Sounds/full.WAV");
    ASSERT_NE(a, b);
    SoundState sa, sb;
    sound_inspect(a, sa);
    sound_inspect(b, sb);
    EXPECT_EQ(sa.samples, sb.samples);
    sound_set_volume(a, 50);
    sound_play(a, SOUND_LOOP);
    ASSERT_TRUE(sound_inspect(a, sa) && sound_inspect(b, sb));
    EXPECT_TRUE(sa.playing);
    EXPECT_FALSE(sb.playing);
    EXPECT_EQ(sb.volume, 0);
}

// ---- release when finished ---------------------------------------------------

TEST_F(SoundTest, ReleaseWhenFinishedLetsTheSoundPlayOut) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");  // 100 ms
    sound_play(h);
    headless::advance(10);
    EXPECT_EQ(sound_release_when_finished(h), 1);
    EXPECT_EQ(sound_play(h), 0);                    // dead for the caller at once
    headless::advance(50);
    EXPECT_FLOAT_EQ(left(55 * 48), 4.0f * 55 * 48 / 32768.0f);  // still playing, not cut
    EXPECT_EQ(sound_live_voices(), 1);
    headless::advance(50);
    EXPECT_EQ(sound_live_voices(), 0);
}

TEST_F(SoundTest, ReleaseOfASilentSoundIsImmediate) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");
    int p = sound_load(ANY_ID, "sounds/ramp.wav");
    sound_play(p);
    sound_stop(p);
    sound_release_when_finished(h);
    sound_release_when_finished(p);
    headless::advance(1);
    EXPECT_EQ(sound_live_voices(), 0);
}

TEST_F(SoundTest, AReleasedLoopFinishesThePassItIsIn) {
    int h = sound_load(ANY_ID, "sounds/ramp.wav");
    sound_play(h, SOUND_LOOP);
    headless::advance(130);
    sound_release_when_finished(h);
    headless::advance(60);
    EXPECT_EQ(sound_live_voices(), 1);
    headless::advance(20);
    EXPECT_EQ(sound_live_voices(), 0);
    // Read once captured: what is rendered at frame k comes out LATENCY later.
    EXPECT_FLOAT_EQ(left(190 * 48 - 10), 4.0f * (190 * 48 - 10 - 4800) / 32768.0f);
    EXPECT_FLOAT_EQ(left(200 * 48 - 1), 4.0f * 4799 / 32768.0f);  // the pass's last frame
    EXPECT_EQ(peak_from(200 * 48, 0), 0.0f);
}

TEST_F(SoundTest, MemoryStaysFlatOverThousandsOfLoadsAndReleases) {
    for (int i = 0; i < 5000; ++i) {
        int h = sound_load(ANY_ID, i % 2 ? "sounds/ramp.wav" : "sounds/Full.wav");
        sound_play(h);
        sound_release_when_finished(h);
        if (i % 50 == 0) headless::advance(1);
    }
    headless::advance(1100);
    EXPECT_EQ(sound_live_voices(), 0);
    EXPECT_EQ(sample_cache_entries(), 2u);
}

// ---- numbered ids ------------------------------------------------------------

TEST_F(SoundTest, NumberedIdsNameSlotsThatGrow) {
    EXPECT_EQ(sound_numbered_slots(), 64u);
    EXPECT_EQ(sound_play(0), 0);                     // slot 0 empty: 0 names nothing
    EXPECT_NE(sound_load(0, "sounds/ramp.wav"), 0);
    EXPECT_EQ(sound_play(0), 1);                     // now it does
    EXPECT_NE(sound_load(100, "sounds/ramp.wav"), 0);
    EXPECT_EQ(sound_numbered_slots(), 164u);
    EXPECT_EQ(sound_play(100), 1);
    EXPECT_EQ(sound_free(100), 1);
    EXPECT_EQ(sound_play(100), 0);
    EXPECT_EQ(sound_numbered_slots(), 164u);        // freeing keeps the size
}

TEST_F(SoundTest, AFailedLoadIntoASlotKeepsWhatWasThere) {
    ASSERT_NE(sound_load(7, "sounds/Full.wav"), 0);
    SoundState before;
    sound_inspect(7, before);
    EXPECT_EQ(sound_load(7, "sounds/missing.wav"), 0);
    SoundState after;
    ASSERT_TRUE(sound_inspect(7, after));
    EXPECT_EQ(after.samples, before.samples);
    ASSERT_NE(sound_load(7, "sounds/ramp.wav"), 0);  // a good load replaces it
    sound_inspect(7, after);
    EXPECT_NE(after.samples, before.samples);
}

TEST_F(SoundTest, AHugeNumberedIdIsRefusedWithoutGrowingTheTable) {
    EXPECT_EQ(sound_load(0x7FFFFFFF, "sounds/ramp.wav"), 0);
    EXPECT_EQ(sound_load(32768, "sounds/ramp.wav"), 0);
    EXPECT_EQ(sound_numbered_slots(), 64u);
    EXPECT_NE(sound_load(32767, "sounds/ramp.wav"), 0);
    EXPECT_EQ(sound_numbered_slots(), 32767u + 64u);
    EXPECT_EQ(sound_play(32767), 1);
}

TEST_F(SoundTest, HandlesNeverFallInTheNumberedRange) {
    for (int i = 0; i < 200; ++i) {
        int h = sound_load(ANY_ID, "sounds/ramp.wav");
        EXPECT_GE(h, 65536);
    }
}

// ---- the stream voice --------------------------------------------------------

TEST_F(SoundTest, AStreamPlaysWhatIsWrittenAndFlushesAtOnce) {
    int st = sound_stream_open(22050, 1);
    ASSERT_GT(st, 0);
    std::vector<int16_t> pcm(22050, 16384);  // one second at half scale
    EXPECT_EQ(sound_stream_write(st, pcm.data(), 22050), 22050);
    EXPECT_EQ(sound_stream_pending(st), 22050);
    headless::advance(100);
    EXPECT_NEAR(left(2400), 0.5f * MixerStream::LIFT, 1e-4);
    EXPECT_NEAR(right(2400), 0.5f * MixerStream::LIFT, 1e-4);
    EXPECT_NEAR(sound_stream_pending(st), 22050 - 2205, 3);
    EXPECT_EQ(sound_stream_flush(st), 1);
    EXPECT_EQ(sound_stream_pending(st), 0);
    headless::clear_captured();
    headless::advance(10);
    EXPECT_GT(peak_from(0, 0), 0.0f) << "what was sounding fades out";
    EXPECT_EQ(peak_from(Mixer::FADE_FRAMES, 0), 0.0f);
    sound_stream_close(st);
}

// ---- the buses ----------------------------------------------------------------

// The game bus's volume goes through the sounds' law, and its trim lowers
// it by its own hundredths of a dB on top (the volume still moves it; a trim
// past -100 dB is silence, one over 0 is none); an engine that plays its own
// speech ducks the game by 12 dB through the sink, unless ducking is off.
TEST_F(SoundTest, BusVolumeFollowsTheLawAndOutsideSpeechDucksTheGame) {
    EXPECT_EQ(sound_set_bus_volume(2, 50), 0);
    EXPECT_EQ(sound_set_bus_volume(-1, 50), 0);
    EXPECT_EQ(sound_set_bus_trim(2, -100), 0);
    int h = sound_load(ANY_ID, "sounds/Full.wav");
    sound_set_volume(h, 25);
    sound_play(h, SOUND_LOOP);
    const float level = 32767.0f / 32768.0f * law(-1205);
    auto now = [&] { return left(rendered() - 1); };
    struct Step { int bus, trim, ducking; bool sounding; float expected; };
    const Step steps[] = {{50, 0, 1, false, level * law(-603)},   {50, -250, 1, false, level * law(-853)},
                          {100, -250, 1, false, level * law(-250)}, {100, -20000, 1, false, 0.0f},
                          {100, 500, 1, false, level},             {100, 0, 1, true, level * law(-1200)},
                          {100, 0, 1, false, level},               {100, 0, 0, true, level},
                          {100, 0, 1, false, level}};
    SoundStreamSink sink;
    for (const Step& st : steps) {
        EXPECT_EQ(sound_set_bus_volume(SOUND_BUS_GAME, st.bus), 1);
        EXPECT_EQ(sound_set_bus_trim(SOUND_BUS_GAME, st.trim), 1);
        EXPECT_EQ(sound_set_ducking(st.ducking), 1);
        sink.sounding(st.sounding);
        headless::advance(2000);  // past every glide, hold and release
        EXPECT_NEAR(now(), st.expected, 1e-5) << st.bus << " " << st.trim << " " << st.ducking << " " << st.sounding;
    }
}

// ---- the trace ---------------------------------------------------------------

TEST_F(SoundTest, EveryGameCallIsTracedAsMade) {
    headless::trace_to_memory(true);
    int h = sound_load(ANY_ID, "sounds/misc/none.wav");
    int g = sound_load(ANY_ID, "sounds/ramp.wav");
    sound_play(h, SOUND_LOOP);
    sound_play(g);
    sound_set_volume(g, 150);
    sound_set_pan(g, -30);
    sound_set_frequency(g, 22050);
    sound_stop(g);
    sound_release_when_finished(g);   // not traced
    sound_free(g);
    std::string G = std::to_string(g);
    std::vector<std::string> want = {"0 sound_load 0 sounds/misc/none.wav", "0 sound_load " + G + " sounds/ramp.wav",
                                     "0 sound_play 0 loop",  "0 sound_play " + G + " once",
                                     "0 sound_volume " + G + " 150", "0 sound_pan " + G + " -30",
                                     "0 sound_frequency " + G + " 22050", "0 sound_stop " + G,
                                     "0 sound_free " + G};
    EXPECT_EQ(headless::traced(), want);
}

TEST(SoundService, WithoutInitNothingLoads) {
    headless::reset();
    EXPECT_EQ(sound_load(ANY_ID, "sounds/anything.wav"), 0);
}

}  // namespace
