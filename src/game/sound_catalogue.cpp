// The sound catalogue. Return plays the chosen sound with the menu's music
// stopped, then speaks what it means; Return again cuts a long one short.
// Escape leaves the catalogue, during a sound too.
#include "game/sound_catalogue.h"

#include "game/asset_paths.h"
#include "game/audio_menu.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/ship_kinds.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/window.h"

using asset::LASER;
using asset::SHIP;

namespace kind = ship_type;
namespace slot = ship_sound;

// Only the tough ships (heavy and drifter) ever play their hit sound: one shot of
// any level destroys a ship of one hit point.
const CatalogueEntry CATALOGUE[] = {
    {"Laser charging", asset::POWER_UP, Demo::ONCE, "The laser charging, while you hold left Control."},
    {"Laser shot, level 1", LASER[1], Demo::ONCE,
     "A level 1 shot: left Control let go at once. A shot hits every ship within reach straight "
     "above you."},
    {"Laser shot, level 2", LASER[2], Demo::ONCE, "A level 2 shot: Control held about 0.7 seconds."},
    {"Laser shot, level 3", LASER[3], Demo::ONCE, "A level 3 shot: Control held about 1 second."},
    {"Laser shot, level 4", LASER[4], Demo::ONCE, "A level 4 shot: Control held about 1.4 seconds."},
    {"Laser shot, level 5", LASER[5], Demo::ONCE,
     "A level 5 shot, the strongest: Control held about 1.7 seconds. Past 3.4 seconds it fires by "
     "itself."},
    {"Radar on", asset::RADAR_ON, Demo::ONCE, "R switched the radar on."},
    {"Radar beep", asset::RADAR, Demo::BEEPS,
     "The radar beeps while a visible ship is within reach above you."},
    {"Radar off", asset::RADAR_OFF, Demo::ONCE, "R switched the radar off."},
    {"Ambience", asset::AMBIENCE, Demo::LOOP, "The ambience under every game."},

    {"Slow ship engine", SHIP[kind::SLOW][slot::LOOP], Demo::ENGINE,
     "A slow ship's engine, low then high, left then right. Each ship has its own pitch; it is "
     "silent high up and louder as it comes down."},
    {"Slow ship explosion", SHIP[kind::SLOW][slot::DESTROY], Demo::ONCE,
     "A slow ship destroyed. Any shot destroys it."},
    {"Slow ship landing", SHIP[kind::SLOW][slot::LAND], Demo::ONCE,
     "A slow ship reached the ground. More than 20 landings end the game."},

    {"Fast ship engine", SHIP[kind::HEAVY][slot::LOOP], Demo::ENGINE,
     "A fast, tough ship's engine, low then high, left then right."},
    {"Fast ship hit", SHIP[kind::HEAVY][slot::HIT], Demo::ONCE,
     "A fast ship hit but still flying: it takes a level 5 shot, or several shots."},
    {"Fast ship explosion", SHIP[kind::HEAVY][slot::DESTROY], Demo::ONCE, "A fast ship destroyed."},
    {"Fast ship landing", SHIP[kind::HEAVY][slot::LAND], Demo::ONCE, "A fast ship reached the ground."},

    {"Drifting ship engine", SHIP[kind::DRIFTER][slot::LOOP], Demo::ENGINE,
     "A drifting ship's engine, low then high, left then right. It is fast and tough, and sweeps "
     "sideways as it falls."},
    {"Drifting ship hit", SHIP[kind::DRIFTER][slot::HIT], Demo::ONCE,
     "A drifting ship hit but still flying."},
    {"Drifting ship explosion", SHIP[kind::DRIFTER][slot::DESTROY], Demo::ONCE,
     "A drifting ship destroyed."},
    {"Drifting ship landing", SHIP[kind::DRIFTER][slot::LAND], Demo::ONCE,
     "A drifting ship reached the ground."},

    {"Cloaking ship engine", SHIP[kind::CLOAKER][slot::LOOP], Demo::ENGINE,
     "A cloaking ship's engine, low then high, left then right. Stay under it and it cloaks."},
    {"Cloaking ship cloaks", SHIP[kind::CLOAKER][slot::CLOAK], Demo::ONCE,
     "The cloaking ship vanishes: its engine falls silent and it jumps to the left part of the field."},
    {"Cloaking ship uncloaks", SHIP[kind::CLOAKER][slot::UNCLOAK], Demo::ONCE,
     "The cloaking ship is back, its engine heard again."},
    {"Cloaking ship explosion", SHIP[kind::CLOAKER][slot::DESTROY], Demo::ONCE,
     "A cloaking ship destroyed. Any shot destroys it, cloaked or not."},
    {"Cloaking ship landing", SHIP[kind::CLOAKER][slot::LAND], Demo::ONCE,
     "A cloaking ship reached the ground."},

    {"Laser ship engine", SHIP[kind::GUNNER][slot::LOOP], Demo::ENGINE,
     "A laser ship's engine, low then high, left then right. It shoots back if you stay under it."},
    {"Laser ship fires", SHIP[kind::GUNNER][slot::LASER], Demo::ONCE,
     "A laser ship fired at you: step aside at once."},
    {"You are hit", SHIP[kind::GUNNER][slot::LASER_HIT], Demo::ONCE,
     "A laser ship's shot hit you. One hit ends the game."},
    {"Laser ship explosion", SHIP[kind::GUNNER][slot::DESTROY], Demo::ONCE,
     "A laser ship destroyed. Any shot destroys it."},
    {"Laser ship landing", SHIP[kind::GUNNER][slot::LAND], Demo::ONCE,
     "A laser ship reached the ground."},
};
// Counted from the array itself, so an added entry grows the menu with no other change; the 31
// entries above give 31, and the back item becomes item 32.
const int CATALOGUE_SIZE = sizeof(CATALOGUE) / sizeof(CATALOGUE[0]);

namespace {

constexpr int ONE_SHOT_MS = 2500;      // long enough for the longest one-shot, the explosions
// An engine demo has two pitches times two sides, so it lasts 4 × 2000 = 8000 ms unless cut short.
constexpr int ENGINE_STEP_MS = 2000;   // each pitch and side of an engine
constexpr int LOOP_MS = 5000;
constexpr int BEEPS_MS = 1500;
// With BEEPS_MS of 1500, the beat loop starts at t = 0, 85, …, 1445, so a full demo plays 18
// beeps.
constexpr int RADAR_BEAT_MS = 5 * 17;  // every fifth frame of about 17 ms

// Waits `ms` with the player's keys at work: Return cuts the sound short,
// Escape cuts it and leaves the catalogue.
WaitEnd listen(int ms) { return waitWithPlayerKeys(ms, {WaitEnding::AtAPass, true, true}); }

// The loop is started once and then only retuned and panned, so each of the four steps changes the
// running sound without restarting it: lowest pitch left, lowest right, highest left, highest
// right.
WaitEnd playEngine(int sound) {
    sound_play(sound, SOUND_LOOP);
    for (int hz : {SHIP_PITCH_LOWEST, SHIP_PITCH_HIGHEST}) {
        sound_set_frequency(sound, hz);
        for (int pan : {-100, 100}) {
            sound_set_pan(sound, pan);
            // Any end other than Elapsed, from Return or Escape, is passed straight up; stopping
            // and freeing the sound is left to demonstrate.
            if (const WaitEnd end = listen(ENGINE_STEP_MS); end != WaitEnd::Elapsed) return end;
        }
    }
    return WaitEnd::Elapsed;
}

// Each beat restarts the sound and then waits one radar beat, so a beep longer than 85 ms is heard
// clipped, as in play.
WaitEnd playBeeps(int sound) {
    for (int t = 0; t < BEEPS_MS; t += RADAR_BEAT_MS) {
        sound_play(sound);   // restarts the beep, as the radar does
        if (const WaitEnd end = listen(RADAR_BEAT_MS); end != WaitEnd::Elapsed) return end;
    }
    return WaitEnd::Elapsed;
}

// Each demonstration loads its own handle from the entry's path, separate from any ship's or
// player's handles, and always stops and frees it before returning. This holds whether the wait
// elapsed or was cut short, so repeated choices do not pile up loaded sounds.
WaitEnd demonstrate(const CatalogueEntry& entry) {
    const int sound = sound_load(ANY_ID, entry.path);
    WaitEnd end = WaitEnd::Elapsed;
    switch (entry.demo) {
    // The full 2500 ms is waited even when the sound ends sooner; Return is the way to move on
    // early.
    case Demo::ONCE: sound_play(sound); end = listen(ONE_SHOT_MS); break;
    case Demo::ENGINE: end = playEngine(sound); break;
    case Demo::BEEPS: end = playBeeps(sound); break;
    case Demo::LOOP: sound_play(sound, SOUND_LOOP); end = listen(LOOP_MS); break;
    }
    sound_stop(sound);
    sound_free(sound);
    return end;
}

// The menu's chooser: an entry is played and the menu stays open; the back
// item (or any item past the entries), or Escape during the sound, closes it.
bool chooseEntry(int item) {
    // Items are 1-based: item 1 is CATALOGUE[0], and item CATALOGUE_SIZE + 1 is Back, so false
    // here closes the menu.
    if (item < 1 || item > CATALOGUE_SIZE) return false;
    const CatalogueEntry& entry = CATALOGUE[item - 1];
    speech_stop();
    // The menu's music is silenced so the chosen sound is heard alone; speech is cut for the same
    // reason.
    sound_stop(game.screenMusic);
    // On Escape this returns before the description is spoken and before the music is restarted.
    if (demonstrate(entry) == WaitEnd::Left) return false;
    speech_speak(withKeysInForce(entry.description));
    // The music resumes only after the description has been queued, so it plays under the spoken
    // explanation.
    sound_play(game.screenMusic, SOUND_LOOP);
    return true;
}

// Both statics are filled once, on the first call, by the lambda; later calls return the same
// menu. The item table has MAX_SLOTS pointers, of which only CATALOGUE_SIZE + 1 are set.
const BuiltInMenu& builtInCatalogue() {
    static const char* items[MAX_SLOTS];
    static const BuiltInMenu menu = [] {
        for (int i = 0; i < CATALOGUE_SIZE; i++) items[i] = CATALOGUE[i].item;
        // Back sits right after the entries, which is why the menu counts CATALOGUE_SIZE + 1 items
        // and chooseEntry treats any larger number as leaving.
        items[CATALOGUE_SIZE] = "Back";
        return BuiltInMenu{"Menu\\sounds.mnu", "Sound catalogue", items, CATALOGUE_SIZE + 1};
    }();
    return menu;
}

}  // namespace

void soundCatalogue() {
    // chooseEntry is the hook that decides, after each choice, whether the menu stays open.
    static const MenuHooks hooks = {0, chooseEntry, 0, true};
    // The built-in catalogue menu is handed to runMenuOr together with the "sounds" menu name; the
    // catalogue ends when runMenuOr returns.
    runMenuOr("sounds", "Menu", &builtInCatalogue(), &hooks);
}
