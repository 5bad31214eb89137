// Where a ship is heard: pan by its offset to the side of the player, volume
// by its height (silent at 10, full on the ground).
#include <cmath>

#include "game/game.h"
#include "game/ship_kinds.h"
#include "runtime/sound.h"

namespace {

// Nearest integer, ties to even (1.5 -> 2, 4.5 -> 4); the default rounding
// mode is never changed in this program.
int roundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace

void placeSound(float listenerX, float listenerY, float sourceX, float sourceY, float panScale,
                float volumeScale, int sound) {
    float pan = 0.0f;
    float volume = 100.0f;
    if (listenerX > sourceX) pan = pan - (listenerX - sourceX) * panScale;
    if (listenerX < sourceX) pan = pan + (sourceX - listenerX) * panScale;
    if (listenerY > sourceY) volume = volume - (listenerY - sourceY) * volumeScale;
    if (listenerY < sourceY) volume = volume - (sourceY - listenerY) * volumeScale;
    if (volume < 0.0f) volume = 0.0f;
    if (pan < -100.0f) pan = -100.0f;
    if (pan > 100.0f) pan = 100.0f;
    sound_set_volume(sound, roundHalfEven(volume));
    sound_set_pan(sound, roundHalfEven(pan));
}

// Every sound slot but the laser hit is placed, playing or not, so a sound
// started later starts where the ship is. Waiting slots keep their last place.
void updateShipSounds() {
    const float listenerX = game.player.x;
    for (int i = 1; i <= game.shipCount; ++i) {
        const Ship& ship = game.ships[i];
        if (ship.active != 1) continue;
        for (int s = ship_sound::LOOP; s <= ship_sound::LASER; ++s)
            placeSound(listenerX, 0.0f, ship.x, ship.y, 3.0f, 10.0f, ship.sounds[s]);
    }
}
