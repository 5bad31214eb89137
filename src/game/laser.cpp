// The laser: charged while the left Control key is held, fired on release or
// by itself in the 201st frame of holding. A shot hits every active ship in
// reach, whatever its height, cloaked or not, with damage equal to its level.
#include "game/game.h"
#include "game/ship_kinds.h"
#include "runtime/sound.h"
#include "runtime/random.h"

void chargeLaser() {
    game.chargeFrames += 1;
    if (game.chargeFrames > 200) {
        game.chargeFrames = 0;
        fireLaser();
    }
    // After an automatic shot this starts the next charge in the same frame.
    if (game.charging == 0) {
        game.charging = 1;
        sound_play(game.player.powerUpSound);
    }
    // Summed in single precision: the levels' frame counts (41, 61, 81, 100)
    // follow from the float rounding of 0.05.
    if (game.player.laserPower < 5.0f) game.player.laserPower = game.player.laserPower + 0.05f;
}

void fireLaser() {
    game.chargeFrames = 0;
    sound_stop(game.player.powerUpSound);
    game.charging = 0;

    int level = static_cast<int>(game.player.laserPower);  // truncated towards zero
    game.player.laserPower = 0.0f;
    if (level < 1) level = 1;
    sound_play(game.player.laserSounds[level]);

    for (int i = 1; i <= game.shipCount; ++i) {
        Ship& ship = game.ships[i];
        if (ship.active == 1 && inReach(game.player.x, ship.x) == 1) hitShip(ship, level);
    }
}

void hitShip(Ship& ship, int damage) {
    ship.health = ship.health - static_cast<float>(damage);
    if (ship.health < 1.0f)
        destroyShip(ship);
    else
        sound_play(ship.sounds[ship_sound::HIT]);
}

// Also called for slots that are already waiting: each call counts a kill and
// replays that slot's last explosion.
void destroyShip(Ship& ship) {
    game.shipsKilled += 1;
    sound_play(ship.sounds[ship_sound::DESTROY]);
    sound_stop(ship.sounds[ship_sound::LOOP]);
    ship.active = 0;
    ship.respawnDelay = random_int(100) + 40;
}

void destroyAllShips() {
    for (int i = 1; i <= game.shipCount; ++i) destroyShip(game.ships[i]);
}
