// The one harness of the game and menu tests: a fresh run of the game on
// the headless platform, as far as one test program can have one (the clock
// at 0, no key down, the trace kept in memory, a zero game state, the data
// read from one folder); a small data tree with a short WAV file for every
// sound the game loads (so every load yields its own handle), or a scratch
// tree of the test's own; the services up; key scripts; and the trace
// readers at hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/asset_paths.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/sound_query.h"
#include "runtime/speech.h"
#include "runtime/random.h"
#include "runtime/textfile.h"
#include "runtime/window.h"
#include "data_tree.h"
#include "trace.h"
#include "wav_fixture.h"

namespace gt {

using fixture::DataTree;
using trace::countOf;
using trace::countPrefix;
using trace::Event;
using trace::events;
using trace::indexOf;
using trace::loadedHandle;
using trace::lines;
using trace::playLoop;
using trace::playOnce;
using trace::speak;
using trace::spoken;
using trace::stopOf;
using trace::timesOf;

// Every game and menu test starts here, with the data read from `dataRoot`.
inline void freshRun(const std::string& dataRoot) {
    headless::reset();
    game = GameState{};
    frameEndHook = nullptr;
    set_data_root(dataRoot);
    forget_resolved_paths();
    headless::trace_to_memory(true);
}

// The services the game stands on, up and down.
inline void servicesUp() {
    speech_init();
    sound_init();
    keyboard_init();
}

inline void servicesDown() {
    speech_shutdown();
    sound_shutdown();
    keyboard_shutdown();
    file_close_all();
}

// A key script of `keys` tapped `gap` ms apart from `from` on.
inline std::string taps(const std::vector<std::string>& keys, uint32_t from = 100, uint32_t gap = 200) {
    std::string script;
    for (const std::string& k : keys) {
        script += std::to_string(from) + " tap " + k + "\n";
        from += gap;
    }
    return script;
}

// The script's times count from now, so one test can run several menus.
inline void useKeys(const std::string& script) {
    std::vector<headless::KeyEvent> keys;
    std::string error;
    ASSERT_TRUE(headless::parse_key_script(script, keys, error)) << error;
    for (headless::KeyEvent& k : keys) k.time += headless::now();
    headless::set_key_script(keys);
}

// 16-bit mono PCM at 22050 Hz, `frames` frames of a quiet square wave.
inline void writeWav(const std::filesystem::path& file, uint32_t frames) {
    fixture::writeWav(file, fixture::square(static_cast<int>(frames)));
}


inline std::string dataPath(std::string gamePath) {
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    for (char& c : gamePath) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gamePath;
}

// Every file of the game's sound list, 2205 frames (100 ms) each, in a tree
// that lasts as long as the test program.
inline const std::string& dataTree() {
    static const fixture::DataTree tree("game-test");
    static const std::string dir = [] {
        std::vector<const char*> files = {asset::AMBIENCE,  asset::POWER_UP,  asset::RADAR,
                                          asset::RADAR_ON,  asset::RADAR_OFF, asset::GAME_MUSIC_FIRST,
                                          asset::GAME_MUSIC_ENDLESS, asset::STORY_OPEN,
                                          asset::STORY_CONTINUE, asset::STORY_CLOSE};
        for (int level = 1; level <= 5; ++level) files.push_back(asset::LASER[level]);
        for (int type = 1; type <= ship_type::COUNT; ++type)
            for (int slot = 1; slot <= ship_sound::COUNT; ++slot)
                if (asset::SHIP[type][slot]) files.push_back(asset::SHIP[type][slot]);
        for (const char* p : files) writeWav(tree / dataPath(p), 2205);
        for (const char* name : asset::MUSIC_NAMES)
            writeWav(tree / dataPath(std::string(asset::MUSIC_FOLDER) + name + ".wav"), 2205);
        return tree.path();
    }();
    return dir;
}

// A fresh headless world and a zero game state; the services come up once per
// process. Latches left by an earlier test are drained with no key down.
inline void bringUp() {
    static bool up = false;
    freshRun(dataTree());
    if (!up) {
        servicesUp();
        up = true;
    }
    keyboard_examine();
    key_released(-1);
    headless::clear_traced();
}

// One key change seen by the next snapshot.
inline void press(int code) { headless::set_key(code, true); }
inline void letGo(int code) { headless::set_key(code, false); }

// The key handling of one frame, as the frame loop runs it.
inline void controlsFrame() {
    keyboard_examine();
    handleControls();
}

// A key pressed in one frame and let go in the next: its release is seen in
// the second.
inline void tapInPlay(int code) {
    press(code);
    controlsFrame();
    letGo(code);
    controlsFrame();
}

// One of the player's own keys (F2-F8) pressed and let go, handled as every
// screen handles them.
inline void tapPlayerKey(int code) {
    press(code);
    keyboard_examine();
    playerSettingsKeys();
    letGo(code);
    keyboard_examine();
    playerSettingsKeys();
}

// A released handle no longer plays (once the sound has finished; the test
// sounds last 100 ms).
inline bool stillHeld(int handle) {
    SoundState state;
    return sound_inspect(handle, state);
}

// Spawns `ship` as a ship of `type` through spawnShip itself, by seeding the
// generator so that the type draw gives `type`; x is then set to `x`.
inline void spawnAs(Ship& ship, int type, float x) {
    const int saved = game.maxShipType;
    game.maxShipType = 5;
    for (uint32_t seed = 1;; ++seed) {
        random_seed(seed);
        if (random_int(4) + 1 != type) continue;
        random_seed(seed);
        spawnShip(ship);
        break;
    }
    game.maxShipType = saved;
    ship.x = x;
}

// A game in play with the story already begun (the intro is not read again).
inline void gameInPlay() {
    startGame();
    game.storyStage = 1;
    headless::clear_traced();
}

}  // namespace gt
