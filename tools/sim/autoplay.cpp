// The built-in player: at every keyboard snapshot it reads the game state
// and holds or lets go of keys as a player would. It skips the logos with
// Space, starts games from the main menu, reads through every story text
// with Return, and in a game aims at the most urgent ship, charges the laser
// just as far as that ship needs, fires, and steps out of a firing ship's
// reach. After its games it moves to the fifth item and quits.
//
// SKYREND_AUTOPLAY_F12=1 makes it press F12 once in every game, right after
// the intro, so each game jumps to the endless phase (the soak test).
// SKYREND_AUTOPLAY_REPORTS=1 makes it ask for a status report (S, H and L
// in turn) every 12 seconds of play, as a player would, so a listening
// report hears them against the game.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "autoplay_aim.h"
#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "sim.h"

namespace {

struct Autoplayer {
    int gamesWanted = 1;
    int gamesStarted = 0;
    bool useF12 = false;
    bool demo = false;         // a WAV is written: leave time to hear the logos and texts
    bool f12Pressed = false;   // in this game
    bool reports = false;      // tap S, H, L in turn during play
    uint32_t nextReport = 0;   // virtual ms of the next status report
    int reportsAsked = 0;
    uint32_t waitUntil = 0;    // demo pacing: no tap before this virtual ms
    int chunkWaited = -1;      // the story chunk the pacing was computed for
} me;

enum class Mode { Logo, Menu, Reader, Play };

Mode currentMode() {
    if (game.storyPosition >= 1 && game.storyPosition <= game.storyChunkCount) return Mode::Reader;
    if (!game.ships.empty() && !game.gameOver) return Mode::Play;
    if (game.menuItemCount > 0) return Mode::Menu;
    return Mode::Logo;
}

bool down(const uint8_t* keys, int code) { return keys[code] & 0x80; }
void set(uint8_t* keys, int code, bool held) { keys[code] = held ? 0x80 : 0; }

// Keys pressed for one snapshot only; a tap goes up at the next snapshot, so
// the release is seen exactly once.
constexpr int TAP_KEYS[] = {key::SPACE, key::RETURN, key::DOWN, key::UP, key::F12, key::S, key::H, key::L};
constexpr int REPORT_KEYS[] = {key::S, key::H, key::L};
constexpr uint32_t REPORT_EVERY_MS = 12000;
bool releaseTaps(uint8_t* keys) {
    bool any = false;
    for (int code : TAP_KEYS)
        if (down(keys, code)) {
            set(keys, code, false);
            any = true;
        }
    return any;
}

void releaseGameKeys(uint8_t* keys) {
    for (int code : {key::LEFT, key::RIGHT, key::LCONTROL, key::ESCAPE}) set(keys, code, false);
}

void onLogo(uint32_t now, uint8_t* keys) {
    // In a demo the logo is heard for a while before it is skipped.
    if (me.demo && now < me.waitUntil) return;
    set(keys, key::SPACE, true);
    if (me.demo) me.waitUntil = now + 2500;
}

void onMenu(uint8_t* keys) {
    releaseGameKeys(keys);
    if (me.gamesStarted < me.gamesWanted) {
        if (game.menuSelection > 1) {
            set(keys, key::UP, true);
        } else {
            set(keys, key::RETURN, true);
            me.gamesStarted++;
            me.f12Pressed = false;
        }
        return;
    }
    set(keys, game.menuSelection < 5 && game.menuSelection < game.menuItemCount ? key::DOWN : key::RETURN,
        true);
}

// A listener needs time to hear each chunk: about 65 ms a character.
void onReader(uint32_t now, uint8_t* keys) {
    if (me.demo) {
        if (me.chunkWaited != game.storyPosition) {
            me.chunkWaited = game.storyPosition;
            me.waitUntil = now + 400 + 65 * game.storyChunks[game.storyPosition].size();
        }
        if (now < me.waitUntil) return;
        me.chunkWaited = -1;
    }
    set(keys, key::RETURN, true);
}

void onPlay(uint32_t now, uint8_t* keys) {
    if (me.reports && now >= me.nextReport) {
        if (me.nextReport != 0) set(keys, REPORT_KEYS[me.reportsAsked++ % 3], true);
        me.nextReport = now + REPORT_EVERY_MS;
    }
    if (me.useF12 && !me.f12Pressed && game.storyStage >= 1 && game.storyStage < 5) {
        set(keys, key::F12, true);
        me.f12Pressed = true;
        return;
    }
    aim::Keys wanted = aim::decide(down(keys, key::LCONTROL));
    set(keys, key::LEFT, wanted.left);
    set(keys, key::RIGHT, wanted.right);
    set(keys, key::LCONTROL, wanted.control);
}

void play(uint32_t now, uint8_t keys[256]) {
    Mode mode = currentMode();
    // Taps and the game's keys never carry over into the menu or the reader.
    if (releaseTaps(keys)) return;
    switch (mode) {
    case Mode::Logo: onLogo(now, keys); break;
    case Mode::Menu: onMenu(keys); break;
    case Mode::Reader: onReader(now, keys); break;
    case Mode::Play: onPlay(now, keys); break;
    }
}

}  // namespace

void installAutoplay(int games) {
    me = Autoplayer{};
    me.gamesWanted = games < 1 ? 1 : games;
    const char* f12 = std::getenv("SKYREND_AUTOPLAY_F12");
    me.useF12 = f12 && std::strcmp(f12, "0") != 0 && *f12;
    const char* reports = std::getenv("SKYREND_AUTOPLAY_REPORTS");
    me.reports = reports && std::strcmp(reports, "0") != 0 && *reports;
    me.demo = headless::recording();
    aim::reset();
    headless::set_key_source(play);
}
