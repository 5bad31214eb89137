// The radar: while it is on, every fifth frame one beep if a visible ship is
// in reach. The beep is not placed; it says "in reach", not where.
#include "game/game.h"
#include "game/ship_kinds.h"
#include "runtime/sound.h"

namespace {

// Types 4 and 5 hide from the radar while cloaked (a type 5 only when it
// inherited the flag from a cloaked type 4 in its slot).
bool visibleToRadar(const Ship& ship) {
    if (ship.type == ship_type::CLOAKER || ship.type == ship_type::GUNNER) return ship.cloaked == 0;
    return true;
}

}  // namespace

void radarScan() {
    game.radarTick += 1;
    if (game.radarTick <= 5) return;
    game.radarTick = 1;
    for (int i = 1; i <= game.shipCount; ++i) {
        const Ship& ship = game.ships[i];
        // Playing a sound that is playing restarts it: several ships, one beep.
        if (ship.active == 1 && inReach(game.player.x, ship.x) == 1 && visibleToRadar(ship))
            sound_play(game.player.radarSound);
    }
}
