// The game's data as the game will meet it: every path the game names
// resolves in the generated tree to a file the sound service loads; loops
// loop without a click and every sound starts and ends at rest; nothing
// peaks above its limit; the engines are told apart and stay audible on
// small speakers; the music is bright stereo; lengths, rates and loudness
// are what the game relies on.
// Needs the built data tree (the `sounds` and `data_files` targets).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/asset_paths.h"
#include "fft.h"
#include "loop_features.h"
#include "music_form.h"
#include "sound_measures.h"
#include "platform/headless/headless.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/sound_laws.h"
#include "runtime/sound_query.h"
#include "runtime/textfile.h"

namespace fs = std::filesystem;

namespace {

// What the game does with a sound, which decides what it must satisfy.
enum Use : unsigned {
    USE_ONCE = 0,
    USE_LOOP = 1,       // played looped: the seam must not click
    USE_SHIP = 2,       // pitched by the ship table: recorded at 44100 Hz
    USE_MUSIC = 4,      // a music loop: 30 to 90 s, loudness matched
};

struct GameSound {
    std::string path;   // as the game names it
    unsigned use;
};

// Every sound path the game names, straight from the game's own list.
std::vector<GameSound> game_sounds() {
    using namespace asset;
    std::vector<GameSound> out;
    for (const char* p : {LOGO1, LOGO2, SPEAKER_TEST, UNAVAILABLE, RADAR_ON, RADAR_OFF, RADAR, MENU_OPEN,
                          MENU_CLICK, MENU_SELECT, STORY_OPEN, STORY_CONTINUE, STORY_CLOSE, POWER_UP})
        out.push_back({p, USE_ONCE});
    out.push_back({AMBIENCE, USE_LOOP});
    for (int level = 1; level <= 5; ++level) out.push_back({LASER[level], USE_ONCE});
    for (int type = 1; type <= ship_type::COUNT; ++type)
        for (int slot = 1; slot <= ship_sound::COUNT; ++slot)
            if (SHIP[type][slot]) out.push_back({SHIP[type][slot], slot == ship_sound::LOOP ? (USE_SHIP | USE_LOOP) : USE_SHIP});
    out.push_back({GAME_MUSIC_FIRST, USE_LOOP | USE_MUSIC});
    out.push_back({GAME_MUSIC_ENDLESS, USE_LOOP | USE_MUSIC});
    for (const char* name : MUSIC_NAMES) out.push_back({std::string(MUSIC_FOLDER) + name + ".wav", USE_LOOP | USE_MUSIC});
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

double seconds(const Samples& s) { return double(s.frames) / s.rate; }

// Loads game sounds on first use (each test runs in its own process, and
// most need only a few); the sample data stays with the sound service.
class DataFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        set_data_root(SKYREND_TEST_DATA);
        forget_resolved_paths();
        headless::reset();
        sound_init();
    }
    static void TearDownTestSuite() {
        sound_shutdown();
        headless::reset();
    }
    // The loaded sound of a game path, or nullptr when the loader refuses it.
    static const Samples* get(const std::string& path) {
        static std::map<std::string, const Samples*> loaded;
        auto it = loaded.find(path);
        if (it != loaded.end()) return it->second;
        const int h = sound_load(ANY_ID, path);
        SoundState st;
        const Samples* s = h != 0 && sound_inspect(h, st) ? st.samples : nullptr;
        loaded[path] = s;
        return s;
    }
};

// ---- names ----------------------------------------------------------------------

TEST_F(DataFiles, EveryGameSoundResolvesAndLoads) {
    const std::vector<GameSound> all = game_sounds();
    EXPECT_EQ(all.size(), 55u);   // 54 files: "s5" and "S5" name one
    std::set<std::string> files;
    for (const GameSound& g : all) {
        const std::string real = resolve_path(g.path);
        EXPECT_FALSE(real.empty()) << g.path << " names no file under " << SKYREND_TEST_DATA;
        EXPECT_NE(get(g.path), nullptr) << g.path << " is not accepted by the sound loader";
        if (!real.empty()) files.insert(real);
    }
    EXPECT_EQ(files.size(), 54u);
}

TEST_F(DataFiles, EveryGeneratedSoundIsOneTheGameNames) {
    std::set<std::string> named;
    for (const GameSound& g : game_sounds()) named.insert(lower(g.path));
    int seen = 0;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(SKYREND_TEST_DATA) / "sounds")) {
        if (!e.is_regular_file()) continue;
        ++seen;
        const std::string rel = lower(fs::relative(e.path(), SKYREND_TEST_DATA).generic_string());
        EXPECT_TRUE(named.count(rel)) << rel << " is in the tree but the game never names it";
    }
    EXPECT_EQ(seen, 54);
}

TEST_F(DataFiles, MainMenuFileHasTitleAndFiveItemsInOrder) {
    const std::string path = std::string(asset::MENU_FOLDER) + "main.mnu";
    ASSERT_FALSE(resolve_path(path).empty()) << path;
    const int f = file_open_read(ANY_ID, path);
    ASSERT_NE(f, 0);
    const std::string title = file_read_line(f);
    std::vector<std::string> items;
    do items.push_back(file_read_line(f));   // the menu's own rule: read, then test the end
    while (!file_at_end(f));
    EXPECT_FALSE(title.empty());
    ASSERT_EQ(items.size(), 5u);
    const char* meaning[5] = {"start", "speaker", "content", "help", "exit"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NE(lower(items[i]).find(meaning[i]), std::string::npos) << "item " << i + 1 << ": " << items[i];
}

// ---- levels and loops ---------------------------------------------------------------

// The loudest each sound may peak; the first row whose text is in the path
// decides. A cue heard alone may come near full scale; the sounds of a game
// add up (a dozen engines under a shot in the endless phase, an explosion
// starting with the shot that caused it), so they keep well under it.
struct PeakLimit {
    const char* pathPart;
    double db;
};
const PeakLimit PEAK_LIMITS[] = {
    {"destroy", -7.0}, {"laserpowerup", -9.0}, {"laser/laser", -5.5}, {"/loop", -8.5}, {"land", -8.5}, {"", -1.0},
};

TEST_F(DataFiles, NothingPeaksAboveItsLimit) {
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s) continue;   // reported by EveryGameSoundResolvesAndLoads
        const std::string path = lower(g.path);
        const PeakLimit* limit = PEAK_LIMITS;
        while (path.find(limit->pathPart) == std::string::npos) ++limit;
        EXPECT_LE(amplitude_db(peak(*s)), limit->db) << g.path;
    }
}

// A voice that starts or stops where its waveform is far from rest clicks,
// and so does a loop whose seam jumps further than nearly every step within
// it: the first and the last sample of every sound, looped or not, stay
// within three times the sound's own 99th-percentile step of silence, and a
// loop's seam within 1.5 times.
TEST_F(DataFiles, EverySoundStartsAndEndsAtRestAndLoopsAreSeamless) {
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s) continue;
        for (int ch = 0; ch < s->channels; ++ch) {
            const std::vector<float> x = channel(*s, ch);
            const Seam m = seam(x);
            EXPECT_LE(std::fabs(x.front()), 3.0 * m.typical) << g.path << " starts at " << x.front();
            EXPECT_LE(std::fabs(x.back()), 3.0 * m.typical) << g.path << " ends at " << x.back();
            if (g.use & USE_LOOP) {
                EXPECT_LE(m.jump, 1.5 * m.typical) << g.path << ": the seam jumps " << m.jump
                                                     << ", 99% of the steps inside are at most " << m.typical;
            }
        }
    }
}

// Every track is a loop of half a minute to a minute and a half, level with
// the others, in real stereo (the side at least a tenth of the middle's
// power) and bright enough for small speakers.
TEST_F(DataFiles, MusicTracksAreBrightStereoLoopsOfSimilarLoudness) {
    std::map<std::string, double> level;   // one entry per file: "s5" and "S5" are one
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s || !(g.use & USE_MUSIC) || level.count(lower(g.path))) continue;
        EXPECT_GE(seconds(*s), 30.0) << g.path;
        EXPECT_LE(seconds(*s), 90.0) << g.path;
        ASSERT_EQ(s->channels, 2) << g.path;
        const std::vector<float> l = channel(*s, 0), r = channel(*s, 1);
        std::vector<float> mid(l.size()), side(l.size());
        for (size_t i = 0; i < l.size(); ++i) mid[i] = (l[i] + r[i]) / 2.0f, side[i] = (l[i] - r[i]) / 2.0f;
        level[lower(g.path)] = amplitude_db(rms(mid));
        const double width = amplitude_db(rms(side)) - amplitude_db(rms(mid)), bright = centroid(mid, s->rate);
        std::printf("  %-28s mid %6.2f dBFS  side %5.1f dB  centroid %4.0f Hz\n", g.path.c_str(),
                    amplitude_db(rms(mid)), width, bright);
        EXPECT_GE(width, -10.0) << g.path;
        EXPECT_GE(bright, 400.0) << g.path;
    }
    ASSERT_EQ(level.size(), 10u);
    auto [lo, hi] = std::minmax_element(level.begin(), level.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_LE(hi->second - lo->second, 3.0) << lo->first << " against " << hi->first;
}

// Every track carries a dozen harmonies or more and three sections or more
// whose players differ, both heard from its audio by the listening report's
// own measures (its melody does not count towards the harmonies): a loop
// that keeps one texture throughout wears thin over a long game.
TEST_F(DataFiles, MusicTracksCarryADozenHarmonies) {
    std::set<std::string> seen;
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s || !(g.use & USE_MUSIC) || !seen.insert(lower(g.path)).second) continue;
        const MusicForm form = music_form(mono(*s), s->rate);
        std::printf("  %-28s %2d bars, %2d harmonies, %d sections by their players\n", g.path.c_str(), form.bars,
                    form.distinctBars, form.sections);
        EXPECT_GE(form.bars, 12) << g.path;
        EXPECT_GE(form.distinctBars, 12) << g.path;
        EXPECT_GE(form.sections, 3) << g.path;
    }
    EXPECT_EQ(seen.size(), 10u);
}

// ---- what the game's timing and pitch rely on --------------------------------------

TEST_F(DataFiles, LengthsTheGameCountsOn) {
    struct Row {
        const char* path;
        double min, max;   // seconds
    };
    const Row rows[] = {
        {asset::LOGO1, 11.0, 11.6},         // cut at 11377 ms
        {asset::LOGO2, 9.0, 9.6},           // cut at 9376 ms
        {asset::SPEAKER_TEST, 0.5, 1.38},   // cut at 1380 ms
        {asset::RADAR, 0.01, 0.085},        // five frames apart: beeps must not run together
        {asset::POWER_UP, 1.5, 1.9},        // a full charge takes 100 frames
    };
    for (const Row& r : rows) {
        const Samples* s = get(r.path);
        ASSERT_NE(s, nullptr) << r.path;
        EXPECT_GE(seconds(*s), r.min) << r.path;
        EXPECT_LE(seconds(*s), r.max) << r.path;
    }
}

TEST_F(DataFiles, SpeakerTestIsLeftThenRight) {
    const Samples* s = get(asset::SPEAKER_TEST);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->channels, 2);
    const std::vector<float> l = channel(*s, 0), r = channel(*s, 1);
    const size_t half = l.size() / 2;
    EXPECT_GT(amplitude_db(rms(l, 0, half)), amplitude_db(rms(r, 0, half)) + 30.0) << "first half: left alone";
    EXPECT_GT(amplitude_db(rms(r, half)), amplitude_db(rms(l, half)) + 30.0) << "second half: right alone";
    EXPECT_GT(amplitude_db(rms(l, 0, half)), -30.0);
    EXPECT_GT(amplitude_db(rms(r, half)), -30.0);
}

TEST_F(DataFiles, RecordingRates) {
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (s && (g.use & USE_SHIP)) {
            EXPECT_EQ(s->rate, 44100) << g.path << ": the ship pitch table assumes 44100 Hz";
        }
    }
    const Samples* endless = get(asset::GAME_MUSIC_ENDLESS);
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->rate, asset::ENDLESS_MUSIC_RATE) << "the endless phase starts it at its own speed";
}

TEST_F(DataFiles, LaserLevelsRiseInLoudness) {
    double before = -1000.0;
    for (int level = 1; level <= 5; ++level) {
        const Samples* s = get(asset::LASER[level]);
        ASSERT_NE(s, nullptr) << asset::LASER[level];
        const double d = amplitude_db(rms(channel(*s, 0)));
        EXPECT_GT(d, before + 1.0) << "level " << level;
        before = d;
    }
}

// ---- the engines -------------------------------------------------------------------

// The ship pitch table: every engine loop, recorded at 44100 Hz, plays at one
// of these rates, which moves its pitch, its rhythm and its loudness.

// A ship's hit plays at the ship's pitch and volume under the player's own
// full-volume shot: it is heard because the two keep to their own bands, the
// shots under 1.6 kHz and every hit above it, even from a ship of the lowest
// pitch, which plays it an octave down; and its strongest partial stays
// under 6 kHz from a ship of the highest pitch, 1.7 times up.
TEST_F(DataFiles, HitsAndShotsKeepToTheirOwnBands) {
    const double heard_1k6 = 1600.0 * 44100.0 / SHIP_PITCH_LOWEST;
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        const Samples* s = get(asset::SHIP[type][ship_sound::HIT]);
        ASSERT_NE(s, nullptr) << asset::SHIP[type][ship_sound::HIT];
        const std::vector<float> x = channel(*s, 0);
        EXPECT_LE(share_below(x, heard_1k6, 44100), 0.1) << "ship " << type << "'s hit";
        const double strongest = strongest_hz(x, s->rate) * SHIP_PITCH_HIGHEST / s->rate;
        EXPECT_LE(strongest, 6000.0) << "ship " << type << "'s hit from the highest pitch";
    }
    for (int level = 1; level <= 5; ++level)
        EXPECT_GE(share_below(channel(*get(asset::LASER[level]), 0), 1600.0, 44100), 0.9) << "shot " << level;
}

// A kill's roar, loud over its first half second, stays under 2 kHz (in the
// file; an explosion plays at its ship's pitch): above it are the higher
// engines of the far ships still in the field, which a roar there hid.
TEST_F(DataFiles, AnExplosionLeavesTheHighOctavesToTheEngines) {
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        const Samples* s = get(asset::SHIP[type][ship_sound::DESTROY]);
        ASSERT_NE(s, nullptr) << asset::SHIP[type][ship_sound::DESTROY];
        std::vector<float> roar = channel(*s, 0);
        roar.resize(std::min(roar.size(), static_cast<size_t>(s->rate / 2)));
        EXPECT_LE(1.0 - share_below(roar, 2000.0, s->rate), 0.03) << "ship " << type << "'s explosion";
    }
}

// On small speakers (nothing under 150 Hz) every engine at every pitch is
// still heard, and about as loud as any other: loudness means height.
TEST_F(DataFiles, EnginesAreHeardAtEveryPitchAndEquallyLoud) {
    double quietest = 0.0, loudest = -100.0;
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        const Samples* s = get(asset::SHIP[type][1]);
        ASSERT_NE(s, nullptr) << asset::SHIP[type][1];
        const std::vector<float> x = channel(*s, 0);
        // The lowest pitch is the worst case: 150 Hz heard is 300 Hz in the file.
        const double low = share_below(x, 150.0 * 44100.0 / SHIP_PITCH_LOWEST, 44100);
        EXPECT_LE(low, 0.2) << "engine " << type << ": " << low * 100.0 << "% under 150 Hz at the lowest pitch";
        for (int rate : SHIP_PITCH_RATES) {
            const double lufs = k_loudness(x, rate);
            quietest = std::min(quietest, lufs);
            loudest = std::max(loudest, lufs);
        }
    }
    std::printf("  engines: %.2f to %.2f LUFS over the pitch table\n", quietest, loudest);
    EXPECT_LE(loudest - quietest, 4.0);
}

// A far ship is heard through a near one of another type: at the file's own
// pitch, an engine at a far ship's volume (15, 18 dB down) still has a third
// of an octave where it is louder than any other type's engine at full
// volume (long-term spectra, 4096-point blocks).
TEST_F(DataFiles, AFarEngineKeepsABandANearEngineOfAnotherTypeLeaves) {
    const double far = std::pow(10.0, volume_attenuation(15) / 1000.0);   // power
    std::vector<double> bands[6];
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        const Samples* s = get(asset::SHIP[type][1]);
        ASSERT_NE(s, nullptr) << asset::SHIP[type][1];
        const std::vector<double> p = power_spectrum(channel(*s, 0), 4096);
        for (double mid = 50.0; mid < 16000.0; mid *= std::cbrt(2.0)) {
            double sum = 0.0;
            for (size_t k = 1; k < p.size(); ++k) {
                const double hz = double(k) * s->rate / 4096.0;
                if (hz >= mid / std::pow(2.0, 1.0 / 6) && hz < mid * std::pow(2.0, 1.0 / 6)) sum += p[k];
            }
            bands[type].push_back(sum);
        }
    }
    for (int a = 1; a <= ship_type::COUNT; ++a)
        for (int b = 1; b <= ship_type::COUNT; ++b) {
            if (a == b) continue;
            bool heard = false;
            for (size_t k = 0; k < bands[a].size(); ++k) heard |= bands[a][k] > 0 && far * bands[a][k] >= bands[b][k];
            EXPECT_TRUE(heard) << "a far engine " << a << " under a near engine " << b;
        }
}

// Every two engines differ clearly in at least two of: their family (tone,
// noise or pulses, as the listening report tells it), their rhythm (the
// envelope's fundamental) and their register (centroid), each apart at any
// two pitches the ships draw: rhythms still twice apart, registers still 1.5
// times. And every two are apart in their sound itself, rhythm aside: in
// family or in register.
TEST_F(DataFiles, EveryTwoEnginesDifferInTwoWays) {
    struct Engine {
        Family family;
        double rhythmHz;
    };
    const Engine want[6] = {{},
                            {Family::Tonal, 24.5},
                            {Family::Pulsed, 3.5},
                            {Family::Tonal, 0.5},
                            {Family::Noisy, 0.5},
                            {Family::Pulsed, 24.5}};
    const double spread = double(SHIP_PITCH_HIGHEST) / SHIP_PITCH_LOWEST;
    Family family[6] = {};
    double rhythm[6] = {}, reg[6] = {};
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        const Samples* s = get(asset::SHIP[type][1]);
        ASSERT_NE(s, nullptr) << asset::SHIP[type][1];
        const std::vector<float> x = channel(*s, 0);
        family[type] = family_of(x, s->rate);
        rhythm[type] = modulation_hz(x, s->rate);
        reg[type] = centroid(x, s->rate);
        std::printf("  engine %d: %s, rhythm %.2f Hz, centroid %.0f Hz\n", type, family_name(family[type]),
                    rhythm[type], reg[type]);
        EXPECT_EQ(family[type], want[type].family) << "engine " << type;
        EXPECT_NEAR(rhythm[type], want[type].rhythmHz, want[type].rhythmHz * 0.05) << "engine " << type;
    }
    auto apart = [](double a, double b, double ratio) { return std::max(a, b) >= ratio * std::min(a, b); };
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) {
            const bool families = family[a] != family[b];
            const bool beat = apart(rhythm[a], rhythm[b], 2.0 * spread);
            const bool registers = apart(reg[a], reg[b], 1.5 * spread);
            EXPECT_GE(families + beat + registers, 2) << "engines " << a << " and " << b;
            EXPECT_TRUE(families || registers) << "engines " << a << " and " << b << " sound alike";
        }
}

}  // namespace
