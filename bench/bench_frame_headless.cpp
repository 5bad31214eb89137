// Game work per frame, everything but the 16 ms sleep and the window step:
// handleControls, updateShips, updateShipSounds, advanceProgression and the
// radar scan, at 1, 100 and 1000 ships in play. Prints the median and worst
// steady frame, and the frame in which every slot spawns at once. The game's
// sounds are loaded from the build's data tree, so spawns do real loads.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4;
}

// Time of each part of the frame, for the breakdown: the key handling, the
// ship update, the placing of ship sounds, the progression and radar.
std::vector<double> phases[4];

// A game in the endless phase that no threshold, landing count or enemy hit
// can end: the work of a frame without the story readings it may trigger.
void setUpGame(int ships) {
    startGame();
    game.storyStage = 7;
    game.speedUpMark = INT_MIN / 2;
    game.maxShipType = 5;
    game.shipCount = ships;
    game.radarOn = 1;
    game.player.x = 25.0f;
}

// The timed part of one frame; the snapshot and the clock step stay outside.
double gameFrame(uint32_t frame) {
    headless::set_key(key::LCONTROL, frame % 60 < 45);   // charge and fire now and then
    headless::set_key(frame % 200 < 100 ? key::LEFT : key::RIGHT, true);
    headless::set_key(frame % 200 < 100 ? key::RIGHT : key::LEFT, false);
    keyboard_examine();
    const Clock::time_point start = Clock::now();
    handleControls();
    const Clock::time_point t1 = Clock::now();
    updateShips();
    const Clock::time_point t2 = Clock::now();
    updateShipSounds();
    const Clock::time_point t3 = Clock::now();
    advanceProgression();
    if (game.radarOn == 1) radarScan();
    const double ms = msSince(start);
    phases[0].push_back(std::chrono::duration<double, std::milli>(t1 - start).count());
    phases[1].push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    phases[2].push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    phases[3].push_back(ms - std::chrono::duration<double, std::milli>(t3 - start).count());
    game.shipsLanded = 0;
    game.player.health = 10;
    headless::advance(FRAME_PAUSE_MS + 1);   // the sleep and the window step: sounds play on and finish
    return ms;
}

struct Figures {
    double median, p99, worst;
};

Figures summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v[v.size() * 99 / 100], v.back()};
}

void run(int ships, int steadyFrames, int spawnRepeats) {
    std::vector<double> spawnFrames, steady;
    for (auto& p : phases) p.clear();
    for (int r = 0; r < spawnRepeats; ++r) {
        setUpGame(ships);
        spawnFrames.push_back(gameFrame(0));   // every slot spawns
        for (int f = 1; f <= steadyFrames / spawnRepeats; ++f) steady.push_back(gameFrame(f));
        sound_stop(game.gameMusic);            // as the menu does before the next game
        sound_stop(game.player.ambienceSound);
    }
    const Figures s = summarise(steady), a = summarise(spawnFrames);
    std::printf("ships %4d  steady: median %.3f ms, p99 %.3f ms, worst %.3f ms (%zu frames)   "
                "all-spawn frame: median %.3f ms, worst %.3f ms (%d games)\n",
                ships, s.median, s.p99, s.worst, steady.size(), a.median, a.worst, spawnRepeats);
    std::printf("            median by part: keys %.3f, ships %.3f, ship sounds %.3f, progression+radar %.3f ms;"
                " live voices %d, RSS %ld KiB\n",
                summarise(phases[0]).median, summarise(phases[1]).median, summarise(phases[2]).median,
                summarise(phases[3]).median, sound_live_voices(), residentKiB());
}

}  // namespace

int main() {
    const char* env = std::getenv("SKYREND_BUILD_DATA");
    const std::string data = env ? env : SKYREND_BUILD_DATA;
    headless::reset();
    set_data_root(data);
    speech_init();
    sound_init();
    keyboard_init();
    random_seed(12345);
    std::printf("data tree: %s\n", data.c_str());
    if (resolve_path(asset::SHIP[1][1]).empty() || resolve_path(asset::LASER[1]).empty())
        std::printf("note: the sound files are not in this data tree; every load fails and the figures leave out loading\n");
    run(1, 1200, 4);
    run(100, 1200, 4);
    run(1000, 1200, 6);
    // Memory over many games and spawns: it should stay flat.
    const long before = residentKiB();
    const int voicesBefore = sound_live_voices();
    for (int g = 0; g < 10; ++g) run(1000, 120, 1);
    std::printf("10 more games of 1000 ships: RSS %ld -> %ld KiB, live voices %d -> %d\n", before,
                residentKiB(), voicesBefore, sound_live_voices());
    std::printf("targets: steady frame under 1 ms at 1000 ships, all-spawn frame under 4 ms\n");
    return 0;
}
