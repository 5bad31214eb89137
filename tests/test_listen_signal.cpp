// The listening report's own measures, on signals whose answer is known: the
// rate an engine loop swells or pulses at, its timbre family, where a
// music loop's bars fall and how many of them carry a harmony of their own,
// and where a speech stem holds one utterance.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "loop_features.h"
#include "music_form.h"
#include "sound_measures.h"
#include "sound_trace.h"
#include "speech_spans.h"

namespace {

constexpr int RATE = 44100;

std::vector<float> make(double seconds, const std::function<double(double)>& f, int rate = RATE) {
    std::vector<float> x(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(f(static_cast<double>(i) / rate));
    return x;
}
double tone(double hz, double t) { return std::sin(2 * std::numbers::pi * hz * t); }
double noise() {
    static std::mt19937 rng(99);
    return std::uniform_real_distribution<double>(-1, 1)(rng);
}
// A click 3 ms long at every period: an envelope rich in harmonics.
double click(double hz, double t) { return std::fmod(t * hz, 1.0) < 0.003 * hz ? 1.0 : 0.0; }

struct RateCase {
    const char* what;
    double seconds;
    std::function<double(double)> signal;
    double hz;  // 0: not modulated
};

TEST(ListenSignal, ModulationRateIsTheEnvelopesFundamental) {
    const RateCase cases[] = {
        {"a tone swelling once a loop", 2.0, [](double t) { return (0.6 + 0.4 * tone(0.5, t)) * tone(440, t); }, 0.5},
        {"a slow swell over a longer loop", 10.0, [](double t) { return (0.6 + 0.4 * tone(0.3, t)) * tone(440, t); }, 0.3},
        {"noise chugging", 2.0, [](double t) { return (0.3 + 0.7 * std::exp(-6 * std::fmod(3.5 * t, 1.0))) * noise(); }, 3.5},
        {"a fast flutter", 2.0, [](double t) { return (0.5 + 0.5 * tone(24.5, t)) * tone(2640, t); }, 24.5},
        {"clicks 3.5 a second", 2.0, [](double t) { return click(3.5, t) * tone(1000, t); }, 3.5},
        {"clicks 0.5 a second", 4.0, [](double t) { return click(0.5, t) * tone(1000, t); }, 0.5},
        {"swells at 2 and 3 Hz together", 2.0,
         [](double t) { return (1 + 0.3 * tone(2, t) + 0.3 * tone(3, t)) * tone(500, t); }, 1.0},
        {"a steady tone", 2.0, [](double t) { return tone(440, t) + 0.5 * tone(880, t); }, 0},
        {"a low steady tone", 2.0, [](double t) { return tone(150, t); }, 0},
        {"steady noise", 2.0, [](double) { return noise(); }, 0},
        {"silence", 2.0, [](double) { return 0.0; }, 0},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(modulation_hz(make(c.seconds, c.signal), RATE), c.hz, 0.01);
    }
}

TEST(ListenSignal, FamilyTellsToneNoiseAndPulses) {
    struct Case {
        const char* what;
        std::function<double(double)> signal;
        Family family;
    } cases[] = {
        {"a swelling tone", [](double t) { return (0.6 + 0.4 * tone(0.5, t)) * tone(400, t); }, Family::Tonal},
        {"noise swelling", [](double t) { return (0.6 + 0.4 * tone(0.5, t)) * noise(); }, Family::Noisy},
        {"noise chugging", [](double t) { return (0.2 + 0.8 * std::exp(-6 * std::fmod(3.5 * t, 1.0))) * noise(); },
         Family::Noisy},
        {"bursts of noise with silence between", [](double t) { return std::fmod(24.5 * t, 1.0) < 0.3 ? noise() : 0.0; },
         Family::Pulsed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(family_of(make(2.0, c.signal), RATE), c.family);
    }
}

// A loop of chords, one a bar: each chord is three notes (MIDI numbers) with
// two partials each, and a bass note an octave under its first.
std::vector<float> chord_loop(const std::vector<std::vector<int>>& chords, double barS, int rate) {
    return make(
        barS * static_cast<double>(chords.size()),
        [&](double t) {
            const std::vector<int>& c = chords[static_cast<size_t>(t / barS) % chords.size()];
            auto hz = [](double midi) { return 440 * std::pow(2, (midi - 69) / 12); };
            double v = 0.5 * tone(hz(c[0] - 12), t);
            for (int m : c) v += tone(hz(m), t) + 0.3 * tone(2 * hz(m), t);
            return 0.1 * v;
        },
        rate);
}

const std::vector<int> C = {60, 64, 67}, F = {60, 65, 69}, G = {62, 67, 71}, AM = {57, 60, 64}, E = {59, 64, 68},
                       DM = {62, 65, 69}, G7 = {65, 67, 71, 74}, EM = {59, 64, 67};

// A loop of chords, a bar each, and how many distinct harmonies it holds.
struct ChordCase {
    const char* what;
    std::vector<std::vector<int>> chords;
    double barS;
    int distinct;
};

TEST(ListenSignal, MusicFormFindsTheBarsAndCountsTheirHarmonies) {
    const ChordCase cases[] = {
        {"four chords twice", {C, F, G, AM, C, F, G, AM}, 2.0, 4},
        {"eight chords, four of them again, G and G7 apart", {C, AM, F, G, DM, E, C, G7, EM, F, G, AM}, 1.8, 8},
        {"one chord held a bar, changed every second bar", {C, C, F, F, G, G, AM, AM}, 1.5, 4},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.what);
        MusicForm form = music_form(chord_loop(c.chords, c.barS, 32000), 32000);
        if (c.chords[0] == c.chords[1]) {
            // Two bars of one chord are heard as one long bar.
            EXPECT_EQ(form.bars, static_cast<int>(c.chords.size()) / 2);
        } else {
            EXPECT_EQ(form.bars, static_cast<int>(c.chords.size()));
        }
        EXPECT_EQ(form.distinctBars, c.distinct);
    }
}

// The same loop with a melody over it louder than the chords, an octave and
// more above them, a new note every eighth of a bar and no two bars alike.
std::vector<float> chords_under_melody(const std::vector<std::vector<int>>& chords, double barS, int rate) {
    std::vector<float> x = chord_loop(chords, barS, rate);
    static const int scale[] = {72, 74, 76, 77, 79, 81, 83, 84, 86, 88};
    std::mt19937 rng(7);
    const size_t note = static_cast<size_t>(barS / 8 * rate);
    for (size_t at = 0; at + note <= x.size(); at += note) {
        const double hz = 440 * std::pow(2, (scale[rng() % 10] - 69) / 12.0);
        for (size_t i = 0; i < note; ++i) {
            const double t = static_cast<double>(i) / rate, env = std::exp(-3 * t);
            x[at + i] += static_cast<float>(0.25 * env * (tone(hz, t) + 0.33 * tone(3 * hz, t) + 0.2 * tone(5 * hz, t)));
        }
    }
    return x;
}

TEST(ListenSignal, AMelodyOverTheChordsDoesNotAddHarmonies) {
    const ChordCase cases[] = {
        {"four chords twice", {C, F, G, AM, C, F, G, AM}, 2.0, 4},
        {"eight chords, four of them again", {C, AM, F, G, DM, E, C, G7, EM, F, G, AM}, 1.8, 8},
        {"one chord through a fast melody", {C, C, C, C, F, F, F, F}, 1.8, 2},
    };
    for (const ChordCase& c : cases) {
        SCOPED_TRACE(c.what);
        MusicForm form = music_form(chords_under_melody(c.chords, c.barS, 32000), 32000);
        EXPECT_EQ(form.distinctBars, c.distinct);
    }
}

// Twelve bars of chords in three sections by their players: the chords
// alone (a), then with a hat ticking on every eighth (b), then a bass an
// octave under them as well (c). `textures` picks which sections have the
// extras. A 'd' section is the chords alone with the wash of a cymbal dying
// under them, from 25 dB below the chords to 55 dB below by its last bar:
// a tail, not a player.
std::vector<float> sectioned_loop(const char* textures, double barS, int rate) {
    const std::vector<std::vector<int>> chords = {C, F, G, AM, DM, E, C, G7, EM, F, G, AM};
    std::vector<float> x = chord_loop(chords, barS, rate);
    const size_t bar = static_cast<size_t>(barS * rate), eighth = bar / 8;
    for (size_t i = 0; i < x.size(); ++i) {
        const char what = textures[i / bar / 4];
        const double t = static_cast<double>(i % eighth) / rate;
        if (what == 'b' || what == 'c') x[i] += static_cast<float>(0.2 * std::exp(-40 * t) * noise());
        if (what == 'c') x[i] += static_cast<float>(0.3 * tone(110 * std::pow(2, (chords[i / bar][0] % 12) / 12.0), t));
        if (what == 'd') {
            // 0.015: white noise this loud holds a three-hundredth of the chords'
            // power over 4 kHz; then 10 dB less every bar.
            const double intoSection = static_cast<double>(i % (4 * bar)) / static_cast<double>(bar);
            x[i] += static_cast<float>(0.015 * std::pow(10, -0.5 * intoSection) * noise());
        }
    }
    return x;
}

TEST(ListenSignal, MusicFormFindsSectionsByTheirPlayers) {
    const struct {
        const char* textures;  // one letter a section of four bars
        int sections;
    } cases[] = {{"abc", 3}, {"aaa", 1}, {"aba", 2}, {"cab", 3}, {"ada", 1}, {"bdc", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textures);
        EXPECT_EQ(music_form(sectioned_loop(c.textures, 2.0, 32000), 32000).sections, c.sections);
    }
}

// A play takes the volume, pan and pitch set before it and in its own
// millisecond (they reach the mixer with it), not those set later; a stop,
// a free or the next play ends it; a play that ran out is not ended.
TEST(ListenSignal, SoundTraceGivesEachPlayItsSettingsAndEnd) {
    std::string path = (std::filesystem::temp_directory_path() / "skyrend_listen_trace.txt").string();
    std::ofstream(path) << "0 sound_load 7 sounds/Ships/2/hit.wav\n"
                           "0 sound_frequency 7 33500\n"
                           "10 sound_play 7 once\n"
                           "10 sound_volume 7 40\n"
                           "10 sound_pan 7 -20\n"
                           "11 sound_volume 7 90\n"
                           "20 sound_play 7 loop\n"
                           "25 sound_stop 7\n"
                           "30 sound_load 8 sounds/laser/laser1.wav\n"
                           "30 speech_speak \"sound_play 8 once\"\n"
                           "31 sound_play 8 once\n"
                           "40 sound_free 9\n";
    std::vector<SoundPlay> plays;
    ASSERT_TRUE(sound_plays(path, plays));
    std::filesystem::remove(path);
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].path, "sounds/Ships/2/hit.wav");
    EXPECT_EQ(plays[0].hz, 33500);
    EXPECT_EQ(plays[0].volume, 40);
    EXPECT_EQ(plays[0].pan, -20);
    EXPECT_DOUBLE_EQ(plays[0].until_s, 0.020);
    EXPECT_TRUE(plays[1].loop);
    EXPECT_EQ(plays[1].volume, 90);
    EXPECT_DOUBLE_EQ(plays[1].until_s, 0.025);
    EXPECT_EQ(plays[2].volume, 100);
    EXPECT_LT(plays[2].until_s, 0);
    EXPECT_EQ(data_path("/d", "Sounds\\Ships/2/HIT.wav"), "/d/sounds/ships/2/hit.wav");
}

// A far engine is masked whatever its file when the same file plays at the
// same rate louder in its ear; as loud, at another rate, another file or
// louder only in the other ear is not a twin. The far engine is first, last
// or alone in the list.
struct TwinCase {
    const char* what;
    std::vector<Sounding> others;
    int ear;
    bool twin;
};

TEST(ListenSignal, ALouderTwinIsTheSameFileAndRateLouderInThatEar) {
    const Sounding far{"ships/1/loop.wav", 20, -30, 33500};
    const std::vector<TwinCase> cases = {
        {"alone", {}, 0, false},
        {"exactly as loud", {{"ships/1/loop.wav", 20, -30, 33500}}, 0, false},
        {"one volume step louder", {{"ships/1/loop.wav", 21, -30, 33500}}, 0, true},
        {"louder at the next rate", {{"ships/1/loop.wav", 90, -30, 44100}}, 0, false},
        {"louder, another type's file", {{"ships/2/loop.wav", 90, -30, 33500}}, 0, false},
        {"louder only in the other ear", {{"ships/1/loop.wav", 21, 100, 33500}}, 0, false},
        {"the same, heard in that ear", {{"ships/1/loop.wav", 21, 100, 33500}}, 1, true},
        {"a twin after others", {{"ships/2/loop.wav", 90, 0, 33500}, {"ships/1/loop.wav", 90, 0, 33500}}, 0, true},
    };
    for (const TwinCase& c : cases)
        for (bool far_first : {true, false}) {
            std::vector<Sounding> voices = c.others;
            voices.insert(far_first ? voices.begin() : voices.end(), far);
            size_t at = far_first ? 0 : voices.size() - 1;
            EXPECT_EQ(louder_twin(voices, at, c.ear), c.twin) << c.what << (far_first ? ", first" : ", last");
        }
}

// The speech calls of a trace: texts, status reports among them, and stops;
// a text that only quotes a call's name is a text.
TEST(ListenSignal, SpeechCallsTellStatusReportsAndStops) {
    std::string path = (std::filesystem::temp_directory_path() / "skyrend_listen_speech.txt").string();
    std::ofstream(path) << "100 speech_speak \"Ships killed: 12\"\n"
                           "200 speech_stop\n"
                           "300 speech_speak \"Your health: 3\"\n"
                           "400 speech_speak \"4 ships landed\"\n"
                           "500 speech_speak \"speech_stop\"\n"
                           "600 sound_play 3 once\n";
    std::vector<SpeechCall> calls = speech_calls(path);
    std::filesystem::remove(path);
    const bool status[] = {true, false, true, true, false};
    ASSERT_EQ(calls.size(), 5u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_DOUBLE_EQ(calls[i].at_s, 0.1 * static_cast<double>(i + 1)) << i;
        EXPECT_EQ(calls[i].status, status[i]) << i;
    }
}

// A 400 ms window is speech only inside one utterance: a pause between words
// stays inside it, a long pause or a call of the speech service ends it, and
// the silence before the voice starts is outside.
TEST(ListenSignal, AnUtteranceHoldsWordsNotSilenceNorAStop) {
    struct Span { double from, to; };
    struct Window { double from; bool held; bool status; };
    struct Row {
        const char* what;
        std::vector<Span> sound;
        std::vector<SpeechCall> calls;
        std::vector<Window> windows;
    };
    const Row rows[] = {
        {"a pause between words", {{0.0, 1.0}, {1.2, 2.0}}, {{0.0, true}}, {{0.8, true, true}, {1.6, true, true}}},
        {"a long pause", {{0.0, 1.0}, {1.5, 2.0}}, {{0.0, false}}, {{0.8, false, false}, {1.6, true, false}}},
        {"a stop and a report", {{0.0, 2.0}}, {{0.0, false}, {1.0, false}, {1.0, true}},
         {{0.4, true, false}, {0.8, false, false}, {1.2, true, true}}},
        {"a report asked for in a short pause", {{0.0, 1.0}, {1.2, 2.0}}, {{0.0, false}, {1.1, true}},
         {{0.6, true, false}, {0.8, false, false}, {1.4, true, true}}},
        {"before the voice starts", {{0.7, 1.6}}, {{0.5, true}}, {{0.4, false, false}, {0.8, true, true}}},
    };
    constexpr int rate = 1000;
    for (const Row& r : rows) {
        std::vector<float> stem(2 * rate, 0.0f);
        for (const Span& sp : r.sound)
            for (size_t i = static_cast<size_t>(sp.from * rate); i < static_cast<size_t>(sp.to * rate); ++i)
                stem[i] = 0.1f * static_cast<float>(tone(50, static_cast<double>(i) / rate) + 1.5);
        std::vector<Utterance> heard = utterances(stem, rate, r.calls);
        size_t cursor = 0;
        for (const Window& w : r.windows) {
            const Utterance* u = holding(heard, w.from, w.from + 0.4, cursor);
            EXPECT_EQ(u != nullptr, w.held) << r.what << " at " << w.from;
            if (u) {
                EXPECT_EQ(u->status, w.status) << r.what << " at " << w.from;
            }
        }
    }
}

// The reports' percentiles and spread at both ends of the set and of p,
// none for an empty set: ranked is always one of the figures, between
// interpolates (the median of two is their mean).
TEST(ListenSignal, PercentilesAndSpreadOfASet) {
    const std::vector<double> five = {5, 1, 3, 2, 4};
    struct Row { std::vector<double> v; double p; Quantile how; double want; };
    const Row rows[] = {{{3}, 0.0, Quantile::Ranked, 3},     {{3}, 1.0, Quantile::Between, 3},
                        {{4, 2}, 0.5, Quantile::Ranked, 2},  {{4, 2}, 0.5, Quantile::Between, 3},
                        {five, 0.0, Quantile::Ranked, 1},    {five, 1.0, Quantile::Ranked, 5},
                        {five, 0.1, Quantile::Ranked, 1},    {five, 0.1, Quantile::Between, 1.4},
                        {five, 0.5, Quantile::Between, 3},   {five, 1.0, Quantile::Between, 5}};
    for (const Row& r : rows) EXPECT_NEAR(percentile(r.v, r.p, r.how), r.want, 1e-12) << r.v.size() << " at " << r.p;
    for (Quantile how : {Quantile::Ranked, Quantile::Between}) EXPECT_TRUE(std::isnan(percentile({}, 0.5, how)));
    EXPECT_TRUE(std::isnan(spread({})));
    EXPECT_EQ(spread({7}), 0.0);
    EXPECT_EQ(spread({3, -1, 2}), 4.0);
}

}  // namespace
