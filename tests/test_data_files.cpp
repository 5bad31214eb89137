// The game's data as the game will meet it: every path the game names
// resolves in the generated tree to a file the sound service loads; loops
// loop without a click; nothing clips; lengths, rates and loudness are what
// the game relies on; the story texts and the help text fit the story reader.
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
#include "game/story_texts.h"
#include "platform/headless/headless.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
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

double db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

// One channel of a loaded sound, as values in -1..1.
std::vector<double> channel(const Samples& s, int ch) {
    std::vector<double> out;
    out.reserve(static_cast<size_t>(s.frames));
    for (int64_t f = 0; f < s.frames; ++f) {
        const size_t i = static_cast<size_t>(f * s.channels + ch);
        out.push_back(s.is_float() ? s.pcmFloat[i] : s.pcm16[i] / 32768.0);
    }
    return out;
}

double peak(const Samples& s) {
    double p = 0.0;
    for (int ch = 0; ch < s.channels; ++ch)
        for (double v : channel(s, ch)) p = std::max(p, std::fabs(v));
    return p;
}

double rms(const std::vector<double>& x, size_t from = 0, size_t to = SIZE_MAX) {
    to = std::min(to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

double seconds(const Samples& s) { return double(s.frames) / s.rate; }

// The step from the last sample back to the first, against the steps inside
// the sound: a loop clicks when its seam jumps further than nearly every
// step within it.
struct Seam {
    double jump, typical;
};
Seam seam(const std::vector<double>& x) {
    std::vector<double> steps;
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
    auto at = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    return {std::fabs(x.front() - x.back()), *at};
}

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

TEST_F(DataFiles, NothingClips) {
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s) continue;   // reported by EveryGameSoundResolvesAndLoads
        EXPECT_LE(db(peak(*s)), -1.0) << g.path;
    }
}

TEST_F(DataFiles, LoopsHaveNoClickAtTheSeam) {
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s || !(g.use & USE_LOOP)) continue;
        for (int ch = 0; ch < s->channels; ++ch) {
            const Seam m = seam(channel(*s, ch));
            EXPECT_LE(m.jump, 1.5 * m.typical) << g.path << ": the seam jumps " << m.jump
                                                 << ", 99% of the steps inside are at most " << m.typical;
        }
    }
}

TEST_F(DataFiles, MusicTracksAreLoopsOfSimilarLoudness) {
    std::map<std::string, double> level;   // one entry per file: "s5" and "S5" are one
    for (const GameSound& g : game_sounds()) {
        const Samples* s = get(g.path);
        if (!s || !(g.use & USE_MUSIC)) continue;
        EXPECT_GE(seconds(*s), 30.0) << g.path;
        EXPECT_LE(seconds(*s), 90.0) << g.path;
        level[lower(g.path)] = db(rms(channel(*s, 0)));
    }
    ASSERT_EQ(level.size(), 10u);
    auto [lo, hi] = std::minmax_element(level.begin(), level.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [path, d] : level) std::printf("  %-28s RMS %6.2f dBFS\n", path.c_str(), d);
    EXPECT_LE(hi->second - lo->second, 3.0) << lo->first << " against " << hi->first;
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
    const std::vector<double> l = channel(*s, 0), r = channel(*s, 1);
    const size_t half = l.size() / 2;
    EXPECT_GT(db(rms(l, 0, half)), db(rms(r, 0, half)) + 30.0) << "first half: left alone";
    EXPECT_GT(db(rms(r, half)), db(rms(l, half)) + 30.0) << "second half: right alone";
    EXPECT_GT(db(rms(l, 0, half)), -30.0);
    EXPECT_GT(db(rms(r, half)), -30.0);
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
    EXPECT_EQ(endless->rate, 35000) << "the endless phase starts it at 35000 Hz, its own speed";
}

TEST_F(DataFiles, LaserLevelsRiseInLoudness) {
    double before = -1000.0;
    for (int level = 1; level <= 5; ++level) {
        const Samples* s = get(asset::LASER[level]);
        ASSERT_NE(s, nullptr) << asset::LASER[level];
        const double d = db(rms(channel(*s, 0)));
        EXPECT_GT(d, before + 1.0) << "level " << level;
        before = d;
    }
}

// A rough pitch: half the sign changes per second.
double crossings_hz(const Samples& s) {
    const std::vector<double> x = channel(s, 0);
    int changes = 0;
    for (size_t i = 1; i < x.size(); ++i) changes += (x[i] < 0.0) != (x[i - 1] < 0.0);
    return changes / (2.0 * seconds(s));
}

// The engines are told apart by ear: the heavy (2) and the menacing (5) sit
// well below the light one (1), and the shimmering one (4) above them all.
TEST_F(DataFiles, ShipEnginesDifferInWeight) {
    double hz[6] = {};
    for (int type = 1; type <= ship_type::COUNT; ++type) {
        const Samples* s = get(asset::SHIP[type][1]);
        ASSERT_NE(s, nullptr) << asset::SHIP[type][1];
        hz[type] = crossings_hz(*s);
        std::printf("  engine %d: about %.0f Hz\n", type, hz[type]);
    }
    EXPECT_LT(hz[2] * 1.5, hz[1]);
    EXPECT_LT(hz[5] * 1.5, hz[1]);
    for (int type : {1, 2, 3, 5}) EXPECT_GT(hz[4], hz[type] * 1.5) << "type " << type;
}

// ---- texts --------------------------------------------------------------------------

TEST(StoryTexts, RolesLengthsAndSentences) {
    std::string texts[9];
    fillStoryTexts(texts);
    EXPECT_TRUE(texts[0].empty());
    const int about[9] = {0, 3200, 270, 1070, 560, 310, 380, 360, 320};
    for (int i = 1; i <= 8; ++i) {
        const std::string& t = texts[i];
        ASSERT_FALSE(t.empty()) << "text " << i;
        EXPECT_NEAR(double(t.size()), about[i], about[i] * 0.2) << "text " << i;
        // The reader drops what follows the last period: nothing may.
        EXPECT_EQ(t.back(), '.') << "text " << i;
        for (char c : t) {
            EXPECT_TRUE(c >= 32 && c < 127) << "text " << i << " holds byte " << int(static_cast<unsigned char>(c));
            EXPECT_TRUE(c != '!' && c != '?') << "text " << i << ": only a period ends a sentence";
        }
    }
    const long periods = std::count(texts[1].begin(), texts[1].end(), '.');
    EXPECT_NEAR(periods, 49, 3);
}

TEST(StoryTexts, IntroEndsByTeachingTheControls) {
    std::string texts[9];
    fillStoryTexts(texts);
    const std::string tail = texts[1].substr(texts[1].size() - 500);
    for (const char* word : {"arrow", "Hold down the Control", "Let go"})
        EXPECT_NE(tail.find(word), std::string::npos) << word;
}

TEST(StoryTexts, HelpTextIsTheGamesOwn) {
    const std::string help = HELP_TEXT;
    EXPECT_EQ(help.size(), 313u);
    EXPECT_EQ(help,
              "The game is simple to play. The keystrokes mostly used are left and right, to move left and "
              "right. Hold down Control, to charge the laser. Release control, to fire the laser. Pressing R "
              "will activate the radar. It will beep whenever you are in range of shooting. Other keystrokes "
              "are explained as they are needed.");
}

}  // namespace
