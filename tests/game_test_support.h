// Shared set-up for the game tests: a small data tree with a short WAV file
// for every sound the game loads (so every load yields its own handle), the
// headless services brought up once, and readers of the trace.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

namespace gt {

inline void put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put16(std::ofstream& out, uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
}

// 16-bit mono PCM at 22050 Hz, `frames` frames of a quiet square wave.
inline void writeWav(const std::filesystem::path& file, uint32_t frames) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, 1);
    put32(out, 22050);
    put32(out, 44100);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) put16(out, (i / 20) % 2 ? 1000 : static_cast<uint16_t>(-1000));
}

inline std::string dataPath(std::string gamePath) {
    std::replace(gamePath.begin(), gamePath.end(), '\\', '/');
    for (char& c : gamePath) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return gamePath;
}

// Removes the data tree when the test program ends.
struct TreeRemover {
    std::filesystem::path root;
    ~TreeRemover() {
        std::error_code ignored;
        if (!root.empty()) std::filesystem::remove_all(root, ignored);
    }
};

// Every file of the game's sound list, 2205 frames (100 ms) each.
inline const std::string& dataTree() {
    static TreeRemover remover;
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        fs::path root = fs::temp_directory_path() / ("skyrend-game-test-" + std::to_string(getpid()));
        fs::remove_all(root);
        std::vector<const char*> files = {asset::AMBIENCE,  asset::POWER_UP,  asset::RADAR,
                                          asset::RADAR_ON,  asset::RADAR_OFF, asset::GAME_MUSIC_FIRST,
                                          asset::GAME_MUSIC_ENDLESS, asset::STORY_OPEN,
                                          asset::STORY_CONTINUE, asset::STORY_CLOSE};
        for (int level = 1; level <= 5; ++level) files.push_back(asset::LASER[level]);
        for (int type = 1; type <= 5; ++type)
            for (int slot = 1; slot <= 8; ++slot)
                if (asset::SHIP[type][slot]) files.push_back(asset::SHIP[type][slot]);
        for (const char* p : files) writeWav(root / dataPath(p), 2205);
        for (const char* name : asset::MUSIC_NAMES)
            writeWav(root / dataPath(std::string(asset::MUSIC_FOLDER) + name + ".wav"), 2205);
        remover.root = root;
        return root.string();
    }();
    return dir;
}

// A fresh headless world and a zero game state; the services come up once per
// process. Latches left by an earlier test are drained with no key down.
inline void bringUp() {
    static bool up = false;
    headless::reset();
    set_data_root(dataTree());
    forget_resolved_paths();
    if (!up) {
        speech_init();
        sound_init();
        keyboard_init();
        up = true;
    }
    keyboard_examine();
    key_released(-1);
    game = GameState{};
    frameEndHook = nullptr;
    headless::trace_to_memory(true);
    headless::clear_traced();
}

// The trace since the last clear, each line without its time stamp.
inline std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const std::string& line : headless::traced()) {
        size_t blank = line.find(' ');
        out.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return out;
}

inline int countOf(const std::string& event) {
    std::vector<std::string> all = events();
    return static_cast<int>(std::count(all.begin(), all.end(), event));
}

inline int countPrefix(const std::string& prefix) {
    int n = 0;
    for (const std::string& e : events())
        if (e.rfind(prefix, 0) == 0) ++n;
    return n;
}

inline std::string playOnce(int h) { return "sound_play " + std::to_string(h) + " once"; }
inline std::string playLoop(int h) { return "sound_play " + std::to_string(h) + " loop"; }
inline std::string stopOf(int h) { return "sound_stop " + std::to_string(h); }
inline std::string speak(const std::string& text) { return "speech_speak \"" + text + "\""; }

// Index of the first event equal to `event` at or after `from`, or -1.
inline int indexOf(const std::string& event, int from = 0) {
    std::vector<std::string> all = events();
    for (int i = from; i < static_cast<int>(all.size()); ++i)
        if (all[i] == event) return i;
    return -1;
}

// One key change seen by the next snapshot.
inline void press(int code) { headless::set_key(code, true); }
inline void letGo(int code) { headless::set_key(code, false); }

// The key handling of one frame, as the frame loop runs it.
inline void controlsFrame() {
    keyboard_examine();
    handleControls();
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
