// Setting up a new game. The per-game variables are reset in a fixed order,
// the ship table is made anew and the game's sounds are loaded and started.
// player.x is left where the last game ended.
#include "game/asset_paths.h"
#include "game/game.h"
#include "game/ship_kinds.h"
#include "runtime/sound.h"

namespace {

// The sounds a finished game held. Nothing plays them again once the new
// game has its own, so each is freed as soon as it has fallen silent.
struct OldSounds {
    int32_t gameMusic;
    Player player;
    std::vector<Ship> ships;
};

void releaseIfHeld(int handle) {
    if (handle != 0) sound_release_when_finished(handle);
}

void releaseOldSounds(const OldSounds& old) {
    releaseIfHeld(old.gameMusic);
    releaseIfHeld(old.player.ambienceSound);
    releaseIfHeld(old.player.powerUpSound);
    for (int level = 1; level <= 5; ++level) releaseIfHeld(old.player.laserSounds[level]);
    releaseIfHeld(old.player.radarSound);
    for (const Ship& ship : old.ships)
        for (int slot = 1; slot <= ship_sound::COUNT; ++slot) releaseIfHeld(ship.sounds[slot]);
}

void loadPlayerSounds() {
    Player& p = game.player;
    p.ambienceSound = sound_load(ANY_ID, asset::AMBIENCE);
    p.powerUpSound = sound_load(ANY_ID, asset::POWER_UP);
    for (int level = 1; level <= 5; ++level) p.laserSounds[level] = sound_load(ANY_ID, asset::LASER[level]);
    p.radarSound = sound_load(ANY_ID, asset::RADAR);
}

}  // namespace

void startGame() {
    OldSounds old{game.gameMusic, game.player, std::move(game.ships)};

    game.storyStage = 0;
    game.radarOn = 0;
    game.charging = 0;
    game.chargeFrames = 0;
    game.radarTick = 0;
    game.shipsLanded = 0;
    game.shipCount = 1;
    game.musicFrequency = asset::ENDLESS_MUSIC_RATE;
    game.gameOver = 0;
    setEndlessField(false);

    game.gameMusic = sound_load(ANY_ID, asset::GAME_MUSIC_FIRST);

    // Every record zero: inactive, no wait drawn, no sounds.
    game.ships.assign(MAX_SLOTS + 1, Ship{});

    game.shipsKilled = 0;
    game.speedUpMark = 0;
    game.maxShipType = 1;
    game.musicVolume = 20;

    game.player.step = 0.5f;
    game.player.laserPower = 0.0f;
    loadPlayerSounds();
    game.player.health = 10;

    releaseOldSounds(old);

    sound_play(game.gameMusic, SOUND_LOOP);
    sound_play(game.player.ambienceSound, SOUND_LOOP);
    sound_set_volume(game.gameMusic, game.musicVolume);
}
