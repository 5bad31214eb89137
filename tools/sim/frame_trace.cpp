// Frame lines of the trace: after the window step of each frame-loop pass,
// the state of the game (--frames) and of every ship slot in play (--ships).
#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/trace.h"
#include "sim.h"

namespace {

bool traceFrames = false;
bool traceShips = false;

// C's %.6g of the value widened to double: 0, 9.99, -3.82662e-05.
std::string num(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", static_cast<double>(value));
    return buf;
}

void traceFrame(int frameNumber) {
    const GameState& g = game;
    plat::trace("frame " + std::to_string(frameNumber) + " x=" + num(g.player.x) +
                " power=" + num(g.player.laserPower) + " health=" + std::to_string(g.player.health) +
                " killed=" + std::to_string(g.shipsKilled) + " landed=" + std::to_string(g.shipsLanded) +
                " stage=" + std::to_string(g.storyStage) + " ships=" + std::to_string(g.shipCount) +
                " maxtype=" + std::to_string(g.maxShipType) + " volume=" + std::to_string(g.musicVolume));
}

void traceShipSlots() {
    const GameState& g = game;
    for (int i = 1; i <= g.shipCount && i < static_cast<int>(g.ships.size()); ++i) {
        const Ship& s = g.ships[i];
        plat::trace("ship " + std::to_string(i) + " type=" + std::to_string(s.type) + " x=" + num(s.x) +
                    " y=" + num(s.y) + " active=" + std::to_string(s.active) +
                    " cloaked=" + std::to_string(s.cloaked));
    }
}

void onFrameEnd(int frameNumber) {
    if (!plat::tracing()) return;
    if (traceFrames) traceFrame(frameNumber);
    if (traceShips) traceShipSlots();
}

}  // namespace

void installFrameTrace(bool frames, bool ships) {
    traceFrames = frames;
    traceShips = ships;
    frameEndHook = (frames || ships) ? onFrameEnd : nullptr;
}
