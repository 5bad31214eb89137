// The enemy ships: each slot 1..shipCount waits, spawns a ship of a random
// type, and flies it until the laser destroys it or it lands.
#include "game/asset_paths.h"
#include "game/game.h"
#include "game/ship_kinds.h"
#include "runtime/sound.h"
#include "runtime/random.h"

namespace {

struct TypeTraits {
    float speed;       // fall per frame
    float health;      // hit points at spawn
    float landBelow;   // the ship lands when y goes below this
};
// Indexed by type 1..5.
constexpr TypeTraits TYPES[ship_type::COUNT + 1] = {
    {0.0f, 0.0f, 0.0f}, {0.01f, 1.0f, 0.0f}, {0.02f, 5.0f, 0.0f},
    {0.02f, 5.0f, 1.0f}, {0.01f, 1.0f, 0.0f}, {0.01f, 1.0f, 0.0f},
};
constexpr int PITCHES[7] = {0, 22050, 33500, 44100, 55420, 65003, 75000};

void fall(Ship& ship) {
    ship.y = ship.y - ship.speed;
    if (ship.y < TYPES[ship.type].landBelow) landShip(ship);
}

// Sweeps right one unit per frame until past 19, then drifts left slowly,
// turning right again only below 1.
void flyDrifter(Ship& ship) {
    if (ship.x < 1.0f) ship.driftX = ship.speed;
    if (ship.x > 19.0f) ship.driftX = -ship.speed;
    ship.x = ship.x + ship.driftX;
    fall(ship);
}

// reachFrames only grows while visible (leaving reach does not reset it) and
// is inherited from the slot's previous ship.
void flyCloaker(Ship& ship) {
    fall(ship);
    if (ship.cloaked == 0 && inReach(game.player.x, ship.x) == 1) {
        ship.reachFrames += 1;
        if (ship.reachFrames > 20) {
            ship.x = static_cast<float>(random_int(19) + 1);
            ship.reachFrames = 0;
            sound_stop(ship.sounds[ship_sound::LOOP]);
            sound_play(ship.sounds[ship_sound::CLOAK]);
            ship.cloakFrames = 0;
            ship.cloaked = 1;
        }
    }
    if (ship.cloaked == 1) {
        ship.cloakFrames += 1;
        if (ship.cloakFrames > 200 && ship.active == 1) {
            ship.cloaked = 0;
            sound_play(ship.sounds[ship_sound::LOOP], SOUND_LOOP);
            sound_play(ship.sounds[ship_sound::UNCLOAK]);
        }
    }
}

// Aims while the player stays in reach, fires after 41 frames, hits 20 frames
// later unless the player has left. Runs in the frame of landing too.
void flyGunner(Ship& ship) {
    fall(ship);
    const bool reach = inReach(game.player.x, ship.x) == 1;
    if (reach) {
        ship.reachFrames += 1;
        if (ship.reachFrames > 40) {
            ship.reachFrames = 0;
            sound_play(ship.sounds[ship_sound::LASER]);
            ship.firing = 1;
            ship.fireFrames = 0;
        }
    } else {
        ship.reachFrames = 0;
        ship.firing = 0;
    }
    if (ship.firing == 1) {
        ship.fireFrames += 1;
        if (ship.fireFrames > 20 && reach) {
            sound_play(ship.sounds[ship_sound::LASER_HIT]);
            game.player.health -= 10;
            ship.reachFrames = 0;
            ship.firing = 0;
        }
    }
}

void fly(Ship& ship) {
    switch (ship.type) {
    case ship_type::DRIFTER: flyDrifter(ship); break;
    case ship_type::CLOAKER: flyCloaker(ship); break;
    case ship_type::GUNNER: flyGunner(ship); break;
    default: fall(ship); break;
    }
}

// The previous ship's sounds are never played again once the slot spawns;
// they are freed when they have fallen silent, so a landing or explosion
// still playing is not cut short.
void releaseSlotSounds(Ship& ship) {
    for (int s = 1; s <= ship_sound::COUNT; ++s)
        if (ship.sounds[s] != 0) sound_release_when_finished(ship.sounds[s]);
}

void loadShipSounds(Ship& ship, int type) {
    for (int s = 1; s <= ship_sound::COUNT; ++s)
        if (asset::SHIP[type][s] != nullptr) ship.sounds[s] = sound_load(ANY_ID, asset::SHIP[type][s]);
}

}  // namespace

void updateShips() {
    for (int i = 1; i <= game.shipCount; ++i) {
        Ship& ship = game.ships[i];
        if (ship.active == 0) {
            ship.respawnFrames += 1;
            if (ship.respawnFrames > ship.respawnDelay) spawnShip(ship);
        }
        if (ship.active == 1) fly(ship);
    }
}

// reachFrames, firing, fireFrames and cloakFrames (and cloaked, except for a
// type 4) carry over from the slot's previous ship.
void spawnShip(Ship& ship) {
    const int type = random_int(game.maxShipType - 1) + 1;
    ship.x = static_cast<float>(random_int(48) + 1);
    ship.y = 10.0f;
    ship.speed = TYPES[type].speed;
    ship.health = TYPES[type].health;
    if (type == ship_type::DRIFTER) ship.driftX = 1.0f;
    if (type == ship_type::CLOAKER) ship.cloaked = 0;
    ship.type = type;
    ship.respawnFrames = 0;
    ship.active = 1;

    releaseSlotSounds(ship);
    loadShipSounds(ship, type);

    const int hz = PITCHES[random_int(5) + 1];
    // Its engine and the sounds heard from its place share the engine's
    // pitch; the gunner's shot and its hit keep their own.
    for (int s = ship_sound::LOOP; s <= ship_sound::UNCLOAK; ++s) sound_set_frequency(ship.sounds[s], hz);
    sound_play(ship.sounds[ship_sound::LOOP], SOUND_LOOP);
}

// respawnDelay is kept: the slot's next ship comes once it has waited longer
// than the delay last drawn for it.
void landShip(Ship& ship) {
    sound_play(ship.sounds[ship_sound::LAND]);
    sound_stop(ship.sounds[ship_sound::LOOP]);
    game.shipsLanded += 1;
    ship.active = 0;
}
