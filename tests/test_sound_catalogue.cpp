// The sound catalogue: every sound a game plays has an entry, the shipped
// menu file offers the entries in their order, and the main menu's C key
// opens it, plays an entry as described, and comes back to the main menu.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/asset_paths.h"
#include "game/ship_kinds.h"
#include "game/sound_catalogue.h"
#include "support/game_test.h"

using gt::Event;

namespace {

constexpr uint32_t PASS_MS = 17;   // one pass of a menu loop: a snapshot and 16 ms

std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Every sound a game plays: the player's, the radar's, the ambience and each
// ship's. A ship's hit sound plays only when a level 1 shot leaves it flying.
// Music, menu and story cues and the logos are not game sounds.
std::vector<std::string> soundsAGamePlays() {
    using namespace asset;
    std::vector<std::string> out = {POWER_UP, RADAR, RADAR_ON, RADAR_OFF, AMBIENCE};
    for (int level = 1; level <= 5; ++level) out.push_back(LASER[level]);
    for (int type = 1; type <= ship_type::COUNT; ++type)
        for (int slot = 1; slot <= ship_sound::COUNT; ++slot) {
            const bool neverHit = slot == ship_sound::HIT && SHIP_TYPES[type].health - 1.0f < 1.0f;
            if (SHIP[type][slot] && !neverHit) out.push_back(SHIP[type][slot]);
        }
    return out;
}

TEST(SoundCatalogue, EverySoundAGamePlaysHasOneEntry) {
    std::vector<std::string> listed;
    for (int i = 0; i < CATALOGUE_SIZE; ++i) listed.push_back(CATALOGUE[i].path);
    for (const std::string& path : soundsAGamePlays())
        EXPECT_EQ(std::count(listed.begin(), listed.end(), path), 1) << path;
    // ... and nothing else: 5 engines, 5 explosions, 5 landings, 2 hits,
    // cloak and uncloak, the enemy laser and its hit.
    EXPECT_EQ(CATALOGUE_SIZE, static_cast<int>(soundsAGamePlays().size()));
}

TEST(SoundCatalogue, MenuFilesNameTheKeyAndTheEntriesInOrder) {
    const std::string menus = std::string(SKYREND_SOURCE_DIR) + "/data/Menu/";
    std::vector<std::string> file = lines(menus + "sounds.mnu");
    ASSERT_EQ(static_cast<int>(file.size()), CATALOGUE_SIZE + 2);   // title, entries, back
    for (int i = 0; i < CATALOGUE_SIZE; ++i) EXPECT_EQ(file[i + 1], CATALOGUE[i].item) << i + 1;
    EXPECT_EQ(file.back(), "Back");
    EXPECT_NE(lines(menus + "main.mnu").at(0).find("Press C"), std::string::npos);
}

class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string menus = std::string(SKYREND_SOURCE_DIR) + "/data/Menu/";
        for (const char* name : {"main.mnu", "sounds.mnu"}) {
            std::ifstream in(menus + name);
            std::stringstream bytes;
            bytes << in.rdbuf();
            data.write(std::string("Menu/") + name, bytes.str());
        }
        for (const char* name : {"sounds/misc/logo1.wav", "sounds/misc/logo2.wav", "sounds/music/menu.wav",
                                 "sounds/misc/m_open.wav", "sounds/misc/m_click.wav", "sounds/misc/m_select.wav"})
            data.writeWav(name);
        for (int i = 0; i < CATALOGUE_SIZE; ++i) data.writeWav(gt::dataPath(CATALOGUE[i].path));
        gt::freshRun(data.path());
    }

    // Down to the last item, Back, and Return from `t` on; the main menu is
    // open again about 5000 ms later.
    static std::string back(uint32_t t) {
        std::string script;
        for (int n = 0; n < CATALOGUE_SIZE; n++, t += 120) script += std::to_string(t) + " tap Down\n";
        return script + std::to_string(t) + " tap Return\n";
    }

    // Exit, the main menu's fifth item, from `t` on.
    static std::string exitAt(uint32_t t) {
        std::string script;
        for (int n = 0; n < 4; n++) script += std::to_string(t + 200 * n) + " tap Down\n";
        return script + std::to_string(t + 1000) + " tap Return\n";
    }

    // A run that never gets back to the main menu ends the test program.
    int run(const std::string& keys) {
        gt::useKeys("100 tap Space\n300 tap Space\n" + keys);
        headless::set_until(600000);
        return skyrendMain();
    }

    // Logos skipped, C in the main menu at 1000 ms, `keys` (times from
    // 3000 ms on), then Back at `backAt`, and Exit in the main menu.
    int runCatalogue(const std::string& keys, uint32_t backAt) {
        return run("1000 tap 0x2E\n" + keys + back(backAt) + exitAt(backAt + 6000));
    }

    static std::string handle(const std::string& path) { return std::to_string(gt::loadedHandle(path)); }

    gt::DataTree data;
};

// Down once and Return: item 2, the level 1 shot, is played with the music
// stopped, then described, and the music comes back.
TEST_F(Catalogue, ReturnPlaysTheSoundThenDescribesItAndBackReturnsToTheMainMenu) {
    ASSERT_EQ(runCatalogue("3000 tap Down\n3300 tap Return\n", 8000), 0);
    const std::vector<std::string> said = gt::spoken();
    ASSERT_GE(said.size(), 3u);
    EXPECT_EQ(said[0], "Skyrend main menu. Press C to hear every game sound.");
    EXPECT_EQ(said[1].rfind("Sound catalogue", 0), 0u) << said[1];
    EXPECT_EQ(said[2], CATALOGUE[1].item);
    const std::string shot = handle(asset::LASER[1]);
    const uint32_t played = gt::timesOf("sound_play", shot + " once").at(0);
    const uint32_t described = gt::timesOf("speech_speak", std::string("\"") + CATALOGUE[1].description).at(0);
    EXPECT_GE(described - played, 2500u);
    EXPECT_LT(described - played, 2500u + PASS_MS);
    const std::string music = std::to_string(gt::loadedHandle("music/Menu.wav", 1));
    EXPECT_EQ(gt::timesOf("sound_stop", music).at(0), played);
    EXPECT_EQ(gt::timesOf("sound_play", music + " loop").at(1), described);
    // Back: the main menu again, title first; then its Exit quits.
    EXPECT_EQ(std::count(said.begin(), said.end(), said[0]), 2);
    EXPECT_EQ(said.back(), "Exit");
    EXPECT_EQ(game.mainMenuChoice, 5);
}

// Item 11, the slow ship's engine: lowest then highest pitch, each left then
// right for two seconds; a second run is cut short by Return after one.
TEST_F(Catalogue, AnEngineIsHeardLowAndHighLeftAndRightUntilReturnCutsItShort) {
    std::string keys;
    for (uint32_t n = 0; n < 10; n++) keys += std::to_string(3000 + 100 * n) + " tap Down\n";
    keys += "4200 tap Return\n14000 tap Return\n15000 tap Return\n";
    ASSERT_EQ(runCatalogue(keys, 20000), 0);
    const std::string engine = std::to_string(gt::loadedHandle(asset::SHIP[ship_type::SLOW][ship_sound::LOOP], 0));
    const std::vector<uint32_t> starts = gt::timesOf("sound_play", engine + " loop");
    ASSERT_EQ(starts.size(), 1u);
    struct Step {
        uint32_t at;        // ms after the engine started
        std::string what;
    };
    std::vector<Step> steps;
    for (const Event& e : gt::events())
        if ((e.name == "sound_frequency" || e.name == "sound_pan" || e.name == "sound_stop") &&
            e.fields.rfind(engine, 0) == 0 && e.t >= starts[0])
            steps.push_back({e.t - starts[0], e.name + " " + e.fields});
    const std::string h = engine + " ";
    const std::vector<Step> expected = {
        {0, "sound_frequency " + h + std::to_string(SHIP_PITCH_LOWEST)}, {0, "sound_pan " + h + "-100"},
        {2000, "sound_pan " + h + "100"}, {4000, "sound_frequency " + h + std::to_string(SHIP_PITCH_HIGHEST)},
        {4000, "sound_pan " + h + "-100"}, {6000, "sound_pan " + h + "100"}, {8000, "sound_stop " + engine}};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); i++) {
        EXPECT_EQ(steps[i].what, expected[i].what);
        // Each two seconds end at the first menu pass after them.
        EXPECT_GE(steps[i].at, expected[i].at) << steps[i].what;
        EXPECT_LT(steps[i].at, expected[i].at + (i / 2 + 1) * PASS_MS) << steps[i].what;
    }
    // The second play, from 14000 ms, is stopped by the Return at 15000.
    const std::string again = std::to_string(gt::loadedHandle(asset::SHIP[ship_type::SLOW][ship_sound::LOOP], 1));
    const uint32_t start = gt::timesOf("sound_play", again + " loop").at(0);
    const uint32_t stop = gt::timesOf("sound_stop", again).at(0);
    EXPECT_GE(stop, 15050u);
    EXPECT_LT(stop - start, 1200u);
}

// Escape leaves the catalogue from its menu, and during a sound it cuts the
// sound short first: nothing is described, and the main menu is back.
TEST_F(Catalogue, EscapeCutsTheSoundAndLeavesTheCatalogue) {
    struct Case {
        const char* name;
        int item;              // 0: Escape in the menu, no sound played
        uint32_t escapeAfter;  // ms after the sound began
        uint32_t demoMs;       // how long it plays when nothing cuts it
    };
    const Case cases[] = {{"in the menu", 0, 0, 0},
                          {"the first sound, at once", 1, 0, 2500},
                          {"the last sound, near its end", CATALOGUE_SIZE, 2400, 2500},
                          {"an engine's last step", 11, 7900, 8000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gt::freshRun(data.path());
        std::string keys;
        uint32_t t = 3000;
        for (int n = 1; n < c.item; n++, t += 100) keys += std::to_string(t) + " tap Down\n";
        if (c.item > 0) keys += std::to_string(t) + " tap Return\n";
        // The Return is seen let go 50 ms after its tap begins, within a pass.
        const uint32_t escape = c.item > 0 ? t + 50 + c.escapeAfter : t;
        keys += std::to_string(escape) + " tap Escape\n";
        ASSERT_EQ(run("1000 tap 0x2E\n" + keys + exitAt(escape + 4000)), 0);

        const std::vector<std::string> said = gt::spoken();
        EXPECT_EQ(std::count(said.begin(), said.end(), said.at(0)), 2);   // the main menu twice
        EXPECT_EQ(said.back(), "Exit");
        EXPECT_EQ(game.mainMenuChoice, 5);
        for (int i = 0; i < CATALOGUE_SIZE; i++)
            EXPECT_EQ(std::count(said.begin(), said.end(), CATALOGUE[i].description), 0) << CATALOGUE[i].item;
        if (c.item == 0) {
            EXPECT_EQ(gt::loadedHandle(CATALOGUE[0].path), -1);
            continue;
        }
        const std::string sound = handle(CATALOGUE[c.item - 1].path);
        const uint32_t played = gt::timesOf("sound_play", sound).at(0);
        const uint32_t stopped = gt::timesOf("sound_stop", sound).at(0);
        // Stopped in the pass that sees Escape let go, 50 ms after it went down.
        EXPECT_GE(stopped, escape + 50);
        EXPECT_LT(stopped, escape + 50 + PASS_MS + 1);
        EXPECT_LT(stopped - played, c.demoMs);
    }
}

// Both menu files missing, the catalogue visited twice: the built-in menus,
// and one stderr line for each missing file.
TEST_F(Catalogue, MissingMenuFilesGiveTheBuiltInMenusAndOneLineEach) {
    std::filesystem::remove(data.path() + "/Menu/sounds.mnu");
    std::filesystem::remove(data.path() + "/Menu/main.mnu");
    testing::internal::CaptureStderr();
    ASSERT_EQ(run("1000 tap 0x2E\n" + back(3000) + "10000 tap 0x2E\n" + back(12000) + exitAt(19000)), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* file : {"main.mnu", "sounds.mnu"}) {
        const size_t at = err.find(file);
        EXPECT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.find(file, at + 1), std::string::npos) << err;
    }
    const std::vector<std::string> said = gt::spoken();
    EXPECT_EQ(std::count(said.begin(), said.end(), "Sound catalogue"), 2);
    EXPECT_EQ(std::count(said.begin(), said.end(), "Back"), 2);
    EXPECT_EQ(said.back(), "Exit");
}

}  // namespace
