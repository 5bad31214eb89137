// The mixer by numbers, driven directly with no device: the law's amplitude
// on each channel through the buses at full volume, pan, rate and length,
// gain glides that land exactly, fades where a voice starts or stops off
// rest, the buses and the duck, the master limiter, voices nobody hears
// still moving on, and the quality of the resampler (no image or alias of a
// tone within 60 dB of it, at every rate the game plays).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <memory>
#include <vector>

#include "runtime/mixer.h"
#include "runtime/mixer_kernels.h"
#include "runtime/mixer_limiter.h"
#include "runtime/mixer_stream.h"
#include "runtime/sound_laws.h"
#include "../tools/listen/tone_fit.h"

namespace {

std::shared_ptr<const Samples> float_samples(int rate, int channels, std::vector<float> data) {
    auto s = std::make_shared<Samples>();
    s->rate = rate;
    s->channels = channels;
    s->frames = static_cast<int64_t>(data.size()) / channels;
    s->pcmFloat = std::move(data);
    return s;
}

std::shared_ptr<const Samples> sine(int rate, double hz, int frames, float amplitude = 1.0f) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (int k = 0; k < frames; ++k) v[static_cast<size_t>(k)] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * k / rate));
    return float_samples(rate, 1, std::move(v));
}

std::shared_ptr<const Samples> constant(int frames, float value) {
    return float_samples(48000, 1, std::vector<float>(static_cast<size_t>(frames), value));
}

struct Rig {
    Mixer mixer;
    std::vector<float> out;
    // Renders `frames` more frames in pieces of `piece`, appending to out.
    void run(int frames, int piece = 512) {
        for (int done = 0; done < frames; done += piece) {
            int n = std::min(piece, frames - done);
            size_t at = out.size();
            out.resize(at + 2 * static_cast<size_t>(n));
            mixer.mix(out.data() + at, n);
        }
    }
    // What the voices rendered at `frame` (it leaves the limiter LATENCY later).
    float at(size_t frame, int ch = 0) const { return out[2 * (frame + Mixer::LATENCY) + static_cast<size_t>(ch)]; }
    size_t rendered() const { return out.size() / 2 - Mixer::LATENCY; }
    float peak(int ch, size_t from = 0) const {
        float p = 0;
        for (size_t k = from; k < rendered(); ++k) p = std::max(p, std::fabs(at(k, ch)));
        return p;
    }
    size_t last_sound(int ch) const {
        size_t last = 0;
        for (size_t k = 0; k < rendered(); ++k)
            if (at(k, ch) != 0.0f) last = k + 1;
        return last;
    }
    // The largest change from one rendered frame to the next in [from, to).
    float largest_step(size_t from, size_t to) const {
        float step = 0;
        for (size_t k = std::max<size_t>(from, 1); k < to; ++k) step = std::max(step, std::fabs(at(k) - at(k - 1)));
        return step;
    }
    ~Rig() { mixer.clear(); }
};

float law(int hundredths) { return static_cast<float>(std::pow(10.0, hundredths / 2000.0)); }

// A game voice at a constant `level` that plays `settle` frames alone, then
// a speech tone (`amplitude` of full scale, `w` radians a sample) written
// into a stream of its own: the set-up of every duck test.
struct SpeechOverGame {
    Voice* game;
    int stream;
    std::vector<int16_t> speech;
    SpeechOverGame(Rig& rig, float level, int settle, size_t frames, float amplitude, double w) {
        game = rig.mixer.create_voice(constant(48000, level));
        rig.mixer.play(game, true, 1, 1, 48000);
        rig.run(settle);
        stream = rig.mixer.stream_open(48000, 1);
        speech.resize(frames);
        for (size_t k = 0; k < frames; ++k)
            speech[k] = static_cast<int16_t>(32768 * amplitude * std::sin(static_cast<double>(k) * w));
        rig.mixer.stream_write(stream, speech.data(), static_cast<int>(frames));
    }
    // The speech as it sounds: lifted (the tone stays under the lift's ceiling).
    float heard(size_t k) const { return speech[k] * MixerStream::LIFT / 32768.0f; }
    void close(Rig& rig) {
        rig.mixer.stream_close(stream);
        rig.mixer.destroy(game);
    }
};

// Half scale, so even the loudest row stays under the limiter's ceiling.
TEST(MixerLevels, AHalfScaleToneGetsTheLawsAmplitudeThroughTheBuses) {
    struct Row { int volume, pan; float left, right; };
    const Row rows[] = {{50, 0, law(-603), law(-603)},        {50, 100, 0.0f, law(-603)},
                        {50, -100, law(-603), 0.0f},          {100, 50, law(-603), 1.0f},
                        {1, 0, law(-4000), law(-4000)},       {0, 0, 0.0f, 0.0f},
                        {25, -25, law(-1205), law(-1205 - 250)}};
    for (const Row& r : rows) {
        Rig rig;
        Voice* v = rig.mixer.create_voice(sine(48000, 1000, 48000, 0.5f));
        ChannelGains g = channel_gains(volume_attenuation(r.volume), pan_attenuation(r.pan));
        rig.mixer.play(v, true, g.left, g.right, 48000);
        rig.run(4800);
        EXPECT_NEAR(rig.peak(0), 0.5f * r.left, 1e-5) << "volume " << r.volume << " pan " << r.pan;
        EXPECT_NEAR(rig.peak(1), 0.5f * r.right, 1e-5) << "volume " << r.volume << " pan " << r.pan;
        rig.mixer.destroy(v);
    }
}

TEST(MixerRate, TwiceTheRateHalvesTheLength) {
    for (int rate : {22050, 44100, 48000}) {
        Rig once, twice;
        Voice* a = once.mixer.create_voice(constant(rate / 10, 0.5f));
        Voice* b = twice.mixer.create_voice(constant(rate / 10, 0.5f));
        once.mixer.play(a, false, 1, 1, rate);
        twice.mixer.play(b, false, 1, 1, 2 * rate);
        once.run(9600);
        twice.run(9600);
        EXPECT_NEAR(static_cast<double>(once.last_sound(0)), 4800.0, 2.0) << rate;
        EXPECT_NEAR(static_cast<double>(twice.last_sound(0)), 2400.0, 2.0) << rate;
        EXPECT_FALSE(once.mixer.is_playing(a));
        once.mixer.destroy(a);
        twice.mixer.destroy(b);
    }
}

TEST(MixerGlide, AGainChangeGlidesAcrossOneBlockAndLandsExactly) {
    for (int piece : {512, 48, 100, 7}) {
        Rig rig;
        Voice* v = rig.mixer.create_voice(constant(48000, 0.5f));
        rig.mixer.play(v, true, 1.0f, 0.25f, 48000);
        rig.run(480, piece);
        const float left = law(-603), right = law(-2000);
        rig.mixer.set_gain(v, left, right);
        rig.run(1024 + Mixer::LATENCY, piece);
        for (size_t k = 480; k < 480 + Mixer::RAMP_FRAMES; ++k) {
            float l = rig.at(k);
            ASSERT_LT(l, 0.5f) << piece << " frame " << k;          // on its way down ...
            ASSERT_GE(l, 0.5f * left) << piece << " frame " << k;   // ... never past the target
            if (k > 480) {
                ASSERT_LT(l, rig.at(k - 1)) << piece << " frame " << k;
            }
        }
        for (size_t k = 480 + Mixer::RAMP_FRAMES - 1; k < 480 + 1024; ++k) {
            ASSERT_EQ(rig.at(k, 0), 0.5f * left) << piece << " frame " << k;
            ASSERT_EQ(rig.at(k, 1), 0.5f * right) << piece << " frame " << k;
        }
        rig.mixer.destroy(v);
    }
}

TEST(MixerGlide, AChangeDuringAGlideStartsFromWhereTheGainIs) {
    Rig rig;
    Voice* v = rig.mixer.create_voice(constant(48000, 0.5f));
    rig.mixer.play(v, true, 0.0f, 0.0f, 48000);
    rig.run(48);
    rig.mixer.set_gain(v, 1.0f, 1.0f);
    rig.run(100, 100);
    rig.mixer.set_gain(v, 0.5f, 0.5f);
    rig.run(600);
    EXPECT_NEAR(rig.at(148), rig.at(147), 0.005f);  // no jump
    EXPECT_EQ(rig.at(148 + Mixer::RAMP_FRAMES - 1), 0.25f);
    rig.mixer.destroy(v);
}

// A voice that does not start at rest fades in; stopping, freeing or
// restarting fades the old play out; the largest step anywhere is a
// fraction of what the waveform would have jumped; at the output's rate
// and resampled, slower and faster.
TEST(MixerFades, StartsAndStopsOffRestNeverStep) {
    enum class End { Stop, Destroy, Restart };
    for (int rate : {48000, 22050, 75000})
        for (End end : {End::Stop, End::Destroy, End::Restart}) {
            Rig rig;
            Voice* v = rig.mixer.create_voice(constant(48000, 0.8f));
            rig.mixer.play(v, true, 1, 1, rate);
            rig.run(1000, 100);
            if (end == End::Stop) rig.mixer.stop(v);
            if (end == End::Destroy) rig.mixer.destroy(v);
            if (end == End::Restart) rig.mixer.play(v, true, 1, 1, rate);
            rig.run(1000, 100);
            float step = rig.largest_step(0, rig.rendered());
            EXPECT_LT(step, 2.0f * 0.8f / Mixer::FADE_FRAMES) << rate << " " << static_cast<int>(end);
            EXPECT_NEAR(rig.at(0), 0.8f / Mixer::FADE_FRAMES, 1e-7) << rate << " " << static_cast<int>(end);  // faded in
            EXPECT_NEAR(rig.at(500), 0.8f, 1e-6) << rate << " " << static_cast<int>(end);
            float after = end == End::Restart ? 0.8f : 0.0f;
            EXPECT_NEAR(rig.at(1000 + Mixer::FADE_FRAMES + 10), after, 1e-6) << rate << " " << static_cast<int>(end);
            if (end != End::Destroy) rig.mixer.destroy(v);
        }
}

TEST(MixerLimiter, NeverOverTheCeilingAndTransparentBelowIt) {
    struct Row { const char* what; float amplitude; double hz; bool limited; };
    const Row rows[] = {{"half scale", 0.5f, 1000, false},    {"just under", 0.85f, 440, false},
                        {"full scale", 1.0f, 1000, true},     {"three times over", 3.0f, 200, true},
                        {"between samples", 0.95f, 12000, true}, {"square overload", 2.0f, 0, true}};
    for (const Row& r : rows) {
        std::vector<float> in(2 * 24000);
        for (size_t k = 0; k < in.size() / 2; ++k) {
            double w = 2 * std::numbers::pi * r.hz * k / 48000.0 + std::numbers::pi / 4;  // at 12 kHz no sample is on a peak
            float x = r.hz > 0 ? r.amplitude * static_cast<float>(std::sin(w)) : (k / 100 % 2 ? r.amplitude : -r.amplitude);
            in[2 * k] = x;
            in[2 * k + 1] = -x;
        }
        std::vector<float> out = in;
        Limiter lim;
        for (size_t at = 0; at < out.size(); at += 2 * 500) lim.process(out.data() + at, 500);
        float peak = 0;
        bool same = true;
        for (size_t k = Limiter::DELAY; k < out.size() / 2; ++k) {
            peak = std::max(peak, std::fabs(out[2 * k]));
            same = same && out[2 * k] == in[2 * (k - Limiter::DELAY)];
        }
        EXPECT_LE(peak, Limiter::CEILING) << r.what;
        EXPECT_EQ(same, !r.limited) << r.what;
        if (r.limited) {
            EXPECT_GT(peak, 0.6f * Limiter::CEILING) << r.what;  // turned down, not off
        }
    }
}

// The speech bus (a stream) ducks the game bus by at least 12 dB within
// 20 ms, and lets it back a little after; the bus volumes follow the law.
TEST(MixerBuses, SpeechDucksTheGameAndBusVolumesScale) {
    Rig rig;
    SpeechOverGame set(rig, 0.25f, 4800, 9600, 8000.0f / 32768, 0.05);
    rig.run(960 + 9600 + 96000, 480);
    float ducked = 0;
    for (size_t k = 4800 + 960; k < 4800 + 9600; ++k)
        ducked = std::max(ducked, std::fabs(rig.at(k) - set.heard(k - 4800)));
    EXPECT_LT(ducked, 0.25f * law(-1200) * 1.01f);
    EXPECT_EQ(rig.at(4800 + 9600 + 96000 - 1), 0.25f);  // let go when the speech is over
    rig.mixer.set_bus_gain(Mixer::BUS_GAME, law(-603));
    rig.run(9600);
    EXPECT_NEAR(rig.at(rig.rendered() - 1), 0.25f * law(-603), 1e-6);
    set.close(rig);
}

// How deep the duck goes while speech sounds: the plain 12 dB when the game
// is quiet against the speech, deep enough to keep the game's power 20 dB
// under the speech's when it is not, and never deeper than 30 dB.
TEST(MixerBuses, TheDuckKeepsTheGameTwentyDecibelsUnderTheSpeech) {
    struct Row { const char* what; float game, speech; int duckHundredths; };
    const float rms = MixerStream::LIFT * 0.25f / std::numbers::sqrt2_v<float>;  // of the speech tone below, as heard
    const Row rows[] = {{"game quiet under the speech", 0.02f, 0.25f, -1200},
                        {"game as loud as the speech", rms, 0.25f, -2000},
                        {"game far over the speech", 0.6f, 0.025f, -3000}};
    for (const Row& r : rows) {
        Rig rig;
        // A second of game first: its level is known, and the depth is held from the first word.
        SpeechOverGame set(rig, r.game, 48000, 24000, r.speech, 0.5);
        rig.run(24000, 480);
        size_t k = 48000 + 12000;  // a quarter second into the speech
        float game = rig.at(k) - set.heard(k - 48000);
        EXPECT_NEAR(20 * std::log10(game / r.game), r.duckHundredths / 100.0, 0.5) << r.what;
        set.close(rig);
    }
}

// Through a run of speech the duck holds the depth it started with: a game
// that turns 10 dB quieter is not let back up, and one that turns 6 dB
// louder is taken down only as far as keeps it 18 dB under the speech (not
// to the 20 dB of the start: that is how the duck swung).
TEST(MixerBuses, TheDuckHoldsItsDepthAndDeepensOnlyAsFarAsNeeded) {
    struct Row { const char* what; float factor; double duckDb; };
    const float rms = MixerStream::LIFT * 0.25f / std::numbers::sqrt2_v<float>;  // of the speech tone below, as heard
    const double start = 20 * std::log10(0.1 * rms / 0.2);   // 20 dB under the speech: -21.1 dB
    const Row rows[] = {{"the game turns quieter", 0.316f, start},
                        {"the game turns louder", 2.0f, 20 * std::log10(0.1259 * rms / 0.4)}};
    for (const Row& r : rows) {
        Rig rig;
        SpeechOverGame set(rig, 0.2f, 48000, 96000, 0.25f, 0.5);
        rig.run(24000, 480);
        rig.mixer.set_gain(set.game, r.factor, r.factor);
        rig.run(48000, 480);
        size_t k = 48000 + 24000 + 36000;  // three quarters of a second after the change
        float game = rig.at(k) - set.heard(k - 48000);
        EXPECT_NEAR(20 * std::log10(game / (0.2f * r.factor)), r.duckDb, 0.5) << r.what;
        set.close(rig);
    }
}

// A report written into the stream with a little silence before its
// first word and pauses between its words, over a loud game: the duck has
// its depth before the first syllable (fitted to the silence, the game fell
// to the floor and rose again as the voice began), and it holds that depth
// through the pauses instead of pumping.
TEST(MixerBuses, AReportIsDuckedAlikeFromItsFirstWordToItsLast) {
    Rig rig;
    static std::vector<float> game;  // the game bus after the duck, left channel
    game.clear();
    rig.mixer.set_bus_tap([](void*, const float* g, const float*, int n) {
        for (int i = 0; i < n; ++i) game.push_back(g[2 * i]);
    }, nullptr);
    Voice* v = rig.mixer.create_voice(constant(48000, 0.1f));
    rig.mixer.play(v, true, 1, 1, 48000);
    rig.run(48000);  // the game's level is known
    int st = rig.mixer.stream_open(22050, 1);
    // 50 ms of silence, then words of 250 ms, 120 ms apart, each rising
    // over 40 ms as a voice does.
    std::vector<int16_t> report(22050 * 2, 0);
    for (size_t k = 1102; k < report.size(); ++k) {
        size_t inWord = (k - 1102) % 8160;
        double rise = std::min(1.0, static_cast<double>(inWord) / 882.0);
        if (inWord < 5512) report[k] = static_cast<int16_t>(9000 * rise * std::sin(k * 0.3));
    }
    rig.mixer.stream_write(st, report.data(), static_cast<int>(report.size()));
    const size_t start = game.size() + 2400;  // the first syllable, at the output's rate
    // A shot every 400 ms through the report, louder than the game.
    Voice* shot = rig.mixer.create_voice(constant(1440, 0.3f));
    for (int k = 0; k < 5; ++k) {
        rig.mixer.play(shot, false, 1, 1, 48000);
        rig.run(19200, 480);
    }
    // The duck is the constant game's gain; the shots are left out.
    auto duck_db = [&](size_t k) { return 20 * std::log10(game[k] / 0.1); };
    auto shot_at = [&](size_t k) { return (k - start + 2400) % 19200 < 1440 + 480; };
    double first = 0, deepest = 0, shallowest = -100, sum = 0;
    int n = 0;
    for (size_t k = start; k < start + 4800; k += 48) first = std::min(first, duck_db(k));
    for (size_t k = start + 4800; k < start + 84000; k += 48) {
        if (shot_at(k)) continue;
        deepest = std::min(deepest, duck_db(k));
        shallowest = std::max(shallowest, duck_db(k));
        sum += duck_db(k), ++n;
    }
    EXPECT_GE(first, sum / n - 3.0) << "the first 100 ms ducked deeper than the rest of the report";
    EXPECT_LE(shallowest - deepest, 3.0) << "the duck swings through the words";
    EXPECT_LE(shallowest, -12.0) << "the report is ducked";
    rig.mixer.stream_close(st);
    rig.mixer.destroy(shot);
    rig.mixer.destroy(v);
}

TEST(MixerBuses, OutsideSpeechDucksUnlessDuckingIsOff) {
    for (bool ducking : {true, false}) {
        Rig rig;
        rig.mixer.set_ducking(ducking);
        Voice* v = rig.mixer.create_voice(constant(48000, 0.25f));
        rig.mixer.play(v, true, 1, 1, 48000);
        rig.run(2400);
        rig.mixer.set_speech_sounding(true);
        rig.run(2400);
        EXPECT_NEAR(rig.at(rig.rendered() - 1), ducking ? 0.25f * law(-1200) : 0.25f, 1e-4) << ducking;
        rig.mixer.destroy(v);
    }
}

TEST(MixerSilence, AVoiceNobodyHearsStillMovesOn) {
    std::vector<float> ramp(1000);
    for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k) / 1000.0f;
    Rig rig;
    Voice* loop = rig.mixer.create_voice(float_samples(48000, 1, ramp));
    Voice* once = rig.mixer.create_voice(float_samples(48000, 1, ramp));
    rig.mixer.play(loop, true, 0, 0, 48000);
    rig.mixer.play(once, false, 0, 0, 48000);
    rig.run(1500, 500);
    EXPECT_EQ(rig.peak(0), 0.0f);
    EXPECT_FALSE(rig.mixer.is_playing(once));  // ran out unheard
    EXPECT_TRUE(rig.mixer.is_playing(loop));
    rig.mixer.set_gain(loop, 0.5f, 0.5f);
    rig.run(Mixer::RAMP_FRAMES + 10 + Mixer::LATENCY, 500);
    // Where it stands: 1500 frames in, so (1500 + k) mod 1000.
    size_t k = Mixer::RAMP_FRAMES + 5;
    EXPECT_FLOAT_EQ(rig.at(1500 + k), 0.5f * static_cast<float>((1500 + k) % 1000) / 1000.0f);
    rig.mixer.destroy(loop);
    rig.mixer.destroy(once);
}

TEST(MixerCommands, StopRewindsAndPlayRestarts) {
    std::vector<float> ramp(4800);
    for (size_t k = 0; k < ramp.size(); ++k) ramp[k] = static_cast<float>(k) / 4800.0f;
    Rig rig;
    Voice* v = rig.mixer.create_voice(float_samples(48000, 1, ramp));
    rig.mixer.play(v, false, 1, 1, 48000);
    rig.run(100, 100);
    rig.mixer.stop(v);
    rig.run(Mixer::FADE_FRAMES + 8, 100);
    size_t restart = 100 + Mixer::FADE_FRAMES + 8;
    rig.mixer.play(v, false, 1, 1, 48000);
    rig.run(100 + Mixer::LATENCY, 100);
    EXPECT_EQ(rig.at(restart - 4), 0.0f);  // faded out, then silent
    EXPECT_FLOAT_EQ(rig.at(restart + 10), 10 / 4800.0f);  // from the start again
    rig.mixer.destroy(v);
}

TEST(MixerStereo, EachSourceChannelGoesToItsSide) {
    std::vector<float> lr;
    for (int k = 0; k < 4800; ++k) {
        lr.push_back(0.5f);
        lr.push_back(-0.25f);
    }
    Rig rig;
    Voice* v = rig.mixer.create_voice(float_samples(48000, 2, lr));
    rig.mixer.play(v, true, 1.0f, law(-603), 48000);
    rig.run(480);
    EXPECT_FLOAT_EQ(rig.at(300, 0), 0.5f);  // after its fade-in
    EXPECT_FLOAT_EQ(rig.at(300, 1), -0.25f * law(-603));
    rig.mixer.destroy(v);
}

std::shared_ptr<const Samples> sine16(int rate, double hz, int frames, double amplitude) {
    auto s = std::make_shared<Samples>();
    s->rate = rate;
    s->channels = 1;
    s->frames = frames;
    for (int k = 0; k < frames; ++k)
        s->pcm16.push_back(static_cast<int16_t>(std::lround(32767 * amplitude * std::sin(2 * std::numbers::pi * hz * k / rate))));
    return s;
}

// The left channel of one second of a looping voice.
std::vector<float> played(std::shared_ptr<const Samples> s, int rate) {
    Rig rig;
    Voice* v = rig.mixer.create_voice(std::move(s));
    rig.mixer.play(v, true, 1, 1, rate);
    rig.run(48000);
    rig.mixer.destroy(v);
    std::vector<float> left;
    for (size_t i = 0; i < rig.out.size(); i += 2) left.push_back(rig.out[i]);
    return left;
}

// A tone under the band's edge comes through with every image (a source
// slower than the output) and alias (faster) more than 60 dB under it, at
// the game's rates: its files' 22050 to 48000 Hz played from half to four
// times the output rate; the ships' pitches and the hit cue at 75000 Hz,
// the endless music up to 87000 Hz. A tone the speed-up pushes over the
// output's Nyquist frequency leaves nothing within 60 dB of it where its
// alias would land (here at 16 kHz or under). 16-bit sources, as the
// files are, and one float source.
TEST(MixerQuality, NoImageOrAliasWithin60dB) {
    struct Row { int source; double hz; int rate; bool isFloat; };
    const Row clean[] = {{44100, 1000, 75000, true},  {44100, 1000, 75000, false}, {22050, 441, 22050, false},
                         {22050, 6000, 22050, false}, {44100, 9000, 44100, false}, {44100, 441, 30011, false},
                         {48000, 11000, 96000, false}, {44100, 5000, 87000, false}, {48000, 5000, 192000, false}};
    for (const Row& r : clean) {
        auto s = r.isFloat ? sine(r.source, r.hz, r.source, 0.5f) : sine16(r.source, r.hz, r.source, 0.5);
        double hz = r.hz * r.rate / r.source;
        double db = tone_fit::rest_db(played(s, r.rate), 1000, 24000, hz, 48000);
        std::printf("%.0f Hz of %d Hz at %d Hz: everything else at %.1f dB\n", r.hz, r.source, r.rate, db);
        EXPECT_LT(db, -60.0) << r.hz << " Hz of " << r.source << " at " << r.rate;
    }
    const Row over[] = {{48000, 16000, 96000, false}, {44100, 19000, 75000, false}, {44100, 17000, 87000, false},
                        {48000, 10000, 192000, false}, {22050, 5000, 192000, false}};
    for (const Row& r : over) {
        double db = tone_fit::power_db(played(sine16(r.source, r.hz, r.source, 0.5), r.rate), 1000, 24000, 0.5);
        std::printf("%.0f Hz of %d Hz at %d Hz, over the output's band: alias at %.1f dB\n", r.hz, r.source, r.rate, db);
        EXPECT_LT(db, -60.0) << r.hz << " Hz of " << r.source << " at " << r.rate;
    }
}

// A mono 16-bit voice is resampled straight onto the bus, four frames at a
// time; any other source through a scratch block. The two agree on the same
// sound (16-bit and its float copy): at the slowest step, exactly 1 (the
// samples themselves), each kernel's longest step and past the last; in
// pieces that split the four-frame turns; with the gains steady and gliding.
TEST(MixerQuality, ASixteenBitVoiceSoundsAsItsFloatCopy) {
    const int rates[] = {22050, 48000, 48001, 60000, 72000, 84000, 96000, 120000, 144000, 168000, 204000, 230000};
    for (int rate : rates)
        for (int piece : {512, 7}) {
            auto s16 = sine16(44100, 3000, 44100, 0.25);
            std::vector<float> copy;
            for (int16_t x : s16->pcm16) copy.push_back(static_cast<float>(x) / 32768.0f);
            Rig fixed, floating;
            Voice* a = fixed.mixer.create_voice(s16);
            Voice* b = floating.mixer.create_voice(float_samples(44100, 1, copy));
            for (Rig* rig : {&fixed, &floating}) {
                Voice* v = rig == &fixed ? a : b;
                rig->mixer.play(v, true, 1.0f, 0.5f, rate);
                rig->run(1000, piece);
                rig->mixer.set_gain(v, 0.25f, 1.0f);
                rig->run(1000, piece);
            }
            ASSERT_EQ(fixed.out.size(), floating.out.size());
            for (size_t k = 0; k < fixed.out.size(); ++k)
                ASSERT_NEAR(fixed.out[k], floating.out[k], 1e-6f) << rate << " Hz in pieces of " << piece << ", sample " << k;
            EXPECT_GT(fixed.peak(0, 1100), 0.05f) << rate;  // heard, not two silences alike
            fixed.mixer.destroy(a);
            floating.mixer.destroy(b);
        }
}

// The AVX2 turns, where the processor has them, and the SSE2 ones (taken
// elsewhere, and in the browser) sum the same integers: the same samples,
// to the bit, for every kernel, steady and gliding, in pieces that split
// the turns.
TEST(MixerQuality, TheWideTurnsGiveTheSameSamples) {
    if (!resample_wide(true)) GTEST_SKIP() << "no AVX2 here";
    const int rates[] = {22050, 48001, 60000, 72000, 84000, 96000, 120000, 144000, 168000, 204000, 230000};
    for (int rate : rates)
        for (int piece : {512, 7}) {
            std::vector<float> out[2];
            for (bool wide : {true, false}) {
                resample_wide(wide);
                Rig rig;
                Voice* v = rig.mixer.create_voice(sine16(44100, 3000, 44100, 0.25));
                rig.mixer.play(v, true, 1.0f, 0.5f, rate);
                rig.run(1000, piece);
                rig.mixer.set_gain(v, 0.25f, 1.0f);
                rig.run(1000, piece);
                rig.mixer.destroy(v);
                out[wide] = rig.out;
            }
            resample_wide(true);
            ASSERT_EQ(out[0].size(), out[1].size());
            for (size_t k = 0; k < out[0].size(); ++k)
                ASSERT_EQ(out[0][k], out[1][k]) << rate << " Hz in pieces of " << piece << ", sample " << k;
        }
}

// Speech comes in at 22050 Hz: a tone near its band's edge leaves no image
// within 60 dB in the output.
TEST(MixerQuality, SpeechStreamHasNoImageWithin60dB) {
    for (double hz : {441.0, 8000.0}) {
        Rig rig;
        int id = rig.mixer.stream_open(22050, 1);
        std::vector<int16_t> tone(22050);
        for (size_t k = 0; k < tone.size(); ++k)
            tone[k] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * std::numbers::pi * hz * static_cast<double>(k) / 22050)));
        rig.mixer.stream_write(id, tone.data(), 22050);
        rig.run(24000);
        std::vector<float> left;
        for (size_t i = 0; i < rig.out.size(); i += 2) left.push_back(rig.out[i]);
        double db = tone_fit::rest_db(left, 1000, 20000, hz, 48000);
        std::printf("speech stream, %.0f Hz at 22050 Hz: everything else at %.1f dB\n", hz, db);
        EXPECT_LT(db, -60.0) << hz;
        rig.mixer.stream_close(id);
    }
}

TEST(MixerLifetime, ReleasedVoicesComeBackWhenTheyEnd) {
    Rig rig;
    Voice* v = rig.mixer.create_voice(constant(480, 0.5f));
    rig.mixer.play(v, false, 1, 1, 48000);
    rig.mixer.release_when_done(v);
    rig.run(256);
    rig.mixer.collect();
    EXPECT_EQ(rig.mixer.live_voices(), 1);
    rig.run(512);
    rig.mixer.collect();
    EXPECT_EQ(rig.mixer.live_voices(), 0);
    EXPECT_EQ(rig.last_sound(0), 480u);
}

}  // namespace

// A stream filled by a long text and then flushed (a stop) takes the next
// text whole at once, before the mixer's next block: the writer must not
// find the ring full and drop the text as if the stream were dead.
TEST(MixerStreams, AFlushFreesTheRingAtOnce) {
    Mixer m;
    int id = m.stream_open(48000, 1);
    ASSERT_NE(id, 0);
    std::vector<int16_t> chunk(65536, 1000);
    int64_t total = 0;
    for (int wrote; (wrote = m.stream_write(id, chunk.data(), static_cast<int>(chunk.size()))) > 0;) total += wrote;
    EXPECT_GE(total, MixerStream::CAPACITY - 2);
    m.stream_flush(id);
    std::vector<int16_t> next(4800, 3000);
    EXPECT_EQ(m.stream_write(id, next.data(), 4800), 4800);
    std::vector<float> out(2 * 512);
    m.mix(out.data(), 512);
    // Once the stopped text has faded out, only the new one sounds.
    size_t after = Mixer::LATENCY + Mixer::FADE_FRAMES + 10;
    EXPECT_NEAR(out[2 * after], MixerStream::LIFT * 3000.0f / 32768.0f, 1e-4f) << "the new text plays, not the stopped one";
    m.stream_close(id);
}

// The duck's look ahead: the loudest 20 ms piece written and not yet played
// within the reach asked for. Speech beyond the reach comes into it as the
// mixer plays on; a flushed text counts no more, however loud, from the
// first block after its stop; the piece being written counts as far as it
// is written.
TEST(MixerStreams, ThePowerAheadIsTheLoudestPieceWithinReach) {
    const float lift = MixerStream::LIFT * MixerStream::LIFT;  // the power as it will sound
    const float loud = 0.25f * lift, quiet = lift * 1000.0f * 1000.0f / (32768.0f * 32768.0f);
    MixerStream s;
    ASSERT_TRUE(s.open(22050, 1));
    std::vector<float> out(2 * 9600);
    std::vector<int16_t> silence(22050, 0), big(4420, 16384), small(4420, 1000);
    s.write(silence.data(), 22050);  // one second of silence, then the loud word
    s.write(big.data(), 4400);       // to the middle of a piece
    EXPECT_EQ(s.power_ahead(1.0), 0.0f) << "the loud word is out of reach";
    s.mix(out.data(), 9600);  // 200 ms played: the whole word comes within reach
    EXPECT_NEAR(s.power_ahead(1.0), loud, 1e-6f);
    s.flush();
    s.write(small.data(), 4420);  // from the middle of that piece to the end of another
    EXPECT_NEAR(s.power_ahead(1.0), quiet, 1e-9f) << "the flushed word still counts";
    s.flush();
    s.write(big.data(), 220);  // half a piece written so far
    EXPECT_NEAR(s.power_ahead(1.0), loud * 220 / 441, 1e-6f);
    s.write(big.data(), 221);
    EXPECT_NEAR(s.power_ahead(1.0), loud, 1e-6f) << "the piece's end, written later, is added";
    s.close();
}

// The voice is lifted 1.5 dB, and held under its ceiling where a syllable
// would pass it: a peak as the first sound of a text, one after a pause
// of silence, one amid quiet words (each pause ends on a mixer block's
// edge, 0.48 s, so the peak's first frame is a block's first). Words under
// the ceiling get the whole lift before the peak, and again once it has
// passed: over tens of milliseconds, not at once.
TEST(MixerStreams, TheVoiceIsLiftedAndItsPeaksHeldUnderTheCeiling) {
    struct Row { const char* what; int pause, peakFrames; float quiet, peak; };
    const Row rows[] = {{"a peak as the text's first sound", 0, 441, 0.0f, 1.0f},
                        {"a lone peak after silence", 10584, 441, 0.0f, 1.0f},
                        {"a peak amid quiet words", 10584, 441, 0.3f, 0.99f},
                        {"words under the ceiling", 10584, 0, 0.6f, 0.0f}};
    for (const Row& r : rows) {
        MixerStream s;
        ASSERT_TRUE(s.open(22050, 1));
        std::vector<int16_t> text(static_cast<size_t>(2 * r.pause + r.peakFrames));
        for (size_t k = 0; k < text.size(); ++k) {
            bool inPeak = k >= static_cast<size_t>(r.pause) && k < static_cast<size_t>(r.pause + r.peakFrames);
            text[k] = static_cast<int16_t>(32767 * (inPeak ? r.peak : r.quiet) * std::sin(0.2 * static_cast<double>(k)));
        }
        s.write(text.data(), static_cast<int>(text.size()));
        std::vector<float> out;
        for (int b = 0; b < 400; ++b) {  // blocks as the mixer asks for them
            std::vector<float> block(2 * 256, 0.0f);
            s.mix(block.data(), 256);
            for (size_t k = 0; k < block.size(); k += 2) out.push_back(block[k]);
        }
        float top = 0, before = 0, after = 0, soon = 0;
        const size_t peakFrom = static_cast<size_t>(r.pause) * 48000 / 22050, peakTo = peakFrom + r.peakFrames * 48000 / 22050;
        const size_t end = text.size() * 48000 / 22050 - 480;  // short of the edge, where the kernel rings
        for (size_t k = 0; k < out.size(); ++k) {
            top = std::max(top, std::fabs(out[k]));
            if (k + 480 < peakFrom) before = std::max(before, std::fabs(out[k]));
            if (k > peakTo + 9600 && k < end) after = std::max(after, std::fabs(out[k]));
            if (k > peakTo + 240 && k < peakTo + 720) soon = std::max(soon, std::fabs(out[k]));
        }
        EXPECT_LE(top, 1.02f * MixerStream::CEILING) << r.what;  // between samples a little over it
        if (r.peak > 0) {
            EXPECT_GT(top, 0.9f * MixerStream::CEILING) << r.what << ": held down no further than needed";
        }
        if (r.quiet > 0) {
            EXPECT_NEAR(before, r.quiet * MixerStream::LIFT, 0.01f) << r.what << ": lifted before the peak";
            EXPECT_NEAR(after, r.quiet * MixerStream::LIFT, 0.01f) << r.what << ": and after it";
            if (r.peak > 0) {
                EXPECT_LT(soon, 0.99f * r.quiet * MixerStream::LIFT) << r.what << ": the lift came back at once";
            }
        }
        s.close();
    }
}

// A stopped text (a flush of its stream) fades out over FADE_FRAMES instead
// of stepping to silence, at the mixer's rate and resampled, in mono and in
// stereo, and when a stop, a next text and its stop all come before the
// mixer's next block (the first stop's tail is the one heard); the sound
// then ends. Without the fade the cut would step by up to the tone's
// amplitude (0.5).
TEST(MixerStreams, AStoppedTextFadesOutWithoutAStep) {
    struct Row { const char* what; int rate, channels; bool twice; };
    const Row rows[] = {{"48 kHz mono", 48000, 1, false}, {"22050 Hz mono", 22050, 1, false},
                        {"44100 Hz stereo", 44100, 2, false}, {"two stops at once", 22050, 1, true}};
    for (const Row& r : rows) {
        Rig rig;
        int id = rig.mixer.stream_open(r.rate, r.channels);
        ASSERT_NE(id, 0) << r.what;
        std::vector<int16_t> tone(static_cast<size_t>(r.rate * r.channels));  // 1 s of 330 Hz at half scale
        for (size_t k = 0; k < tone.size(); ++k)
            tone[k] = static_cast<int16_t>(16384 * std::sin(2 * std::numbers::pi * 330 * static_cast<double>(k / r.channels) / r.rate));
        rig.mixer.stream_write(id, tone.data(), r.rate);
        rig.run(4800 + 37, 4837);  // stops in mid-wave, 4837 frames in
        rig.mixer.stream_flush(id);
        if (r.twice) {  // a next text is written and stopped too before the mixer's next block
            rig.mixer.stream_write(id, tone.data(), r.rate / 10);
            rig.mixer.stream_flush(id);
        }
        rig.run(4800, 256);
        size_t cut = 4837;
        float tone_step = 0.5f * 2 * std::numbers::pi_v<float> * 330 / 48000;
        EXPECT_LT(rig.largest_step(cut - 1000, rig.rendered()), 1.1f * tone_step + 0.5f / Mixer::FADE_FRAMES) << r.what;
        EXPECT_GT(rig.peak(0, cut + Mixer::FADE_FRAMES / 2) , 0.1f) << r.what << ": faded, not cut";
        EXPECT_EQ(rig.last_sound(0), cut + Mixer::FADE_FRAMES - 1) << r.what;
        EXPECT_EQ(rig.mixer.stream_pending(id), 0) << r.what;
        rig.mixer.stream_close(id);
    }
}

// Pausing fades the voices out before they stop where they stand, and going
// on fades them back in from there: no step at either edge, silence between,
// and the law's level exactly once the fade is over.
TEST(MixerFades, APauseFadesOutAndBackIn) {
    Rig rig;
    Voice* v = rig.mixer.create_voice(sine(48000, 330, 48000, 0.5f));
    rig.mixer.play(v, true, 1, 1, 48000);
    rig.run(4837, 4837);
    rig.mixer.hold_voices(true);
    rig.run(4800, 256);
    rig.mixer.hold_voices(false);
    rig.run(4800, 256);
    float tone_step = 0.5f * 2 * std::numbers::pi_v<float> * 330 / 48000;
    EXPECT_LT(rig.largest_step(0, rig.rendered()), 1.1f * tone_step + 0.5f / Mixer::FADE_FRAMES);
    EXPECT_GT(rig.peak(0, 4837) , 0.1f) << "faded, not cut";
    float held = 0;
    for (size_t k = 4837 + 256; k < 4837 + 4800; ++k) held = std::max(held, std::fabs(rig.at(k)));
    EXPECT_EQ(held, 0.0f);
    // Back at full level, the voice plays on from where the fade left it:
    // 4837 frames before the pause and one 256-frame block of fade.
    size_t k = 4837 + 4800 + 1000;
    float expect = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 330 * static_cast<double>(k - 4800 + 256) / 48000));
    EXPECT_NEAR(rig.at(k), expect, 1e-4f);
    rig.mixer.destroy(v);
}
