// Shared set-up for the game tests: a small data tree with a short WAV file
// for every sound the game loads (so every load yields its own handle), the
// headless services brought up once, and the trace readers at hand.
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
#include "runtime/window.h"
#include "data_tree.h"
#include "headless_run.h"
#include "trace.h"
#include "wav_fixture.h"

namespace gt {

using trace::countOf;
using trace::countPrefix;
using trace::indexOf;
using trace::lines;
using trace::playLoop;
using trace::playOnce;
using trace::speak;
using trace::stopOf;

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
    run::freshRun(dataTree());
    if (!up) {
        run::servicesUp();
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
