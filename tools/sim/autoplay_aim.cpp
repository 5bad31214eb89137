// How the built-in player plays a game. Everything is read from the game
// state at the keyboard snapshot, before this frame's key handling: a move
// chosen now happens before a shot let go now, so shots are judged from the
// position after the move.
#include "autoplay_aim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/game.h"
#include "game/ship_kinds.h"

namespace aim {
namespace {

constexpr float STEP = 0.5f;
constexpr int LAST_SAFE_CHARGE = 196;   // the laser fires by itself after 200 frames
constexpr int SHOOTER_PATIENCE = 25;    // frames under an aiming ship before acting (it fires at 41)

int target = 0;   // the slot being gone for, 0 for none

const Ship& ship(int i) { return game.ships[i]; }
bool flying(int i) { return ship(i).active == 1; }

float landingHeight(const Ship& s) { return s.type == ship_type::DRIFTER ? 1.0f : 0.0f; }
float framesLeft(const Ship& s) { return (s.y - landingHeight(s)) / s.speed; }
// A drifting ship first sweeps right to 20 at a unit a frame: meet it there.
float aimX(const Ship& s) { return (s.type == ship_type::DRIFTER && s.driftX > 0.5f) ? 20.0f : s.x; }

// The smallest level whose shot destroys a ship of this health.
int levelToDestroy(float health) {
    for (int level = 1; level < 5; ++level)
        if (health - static_cast<float>(level) < 1.0f) return level;
    return 5;
}
int framesToCharge(int level) {
    static const int frames[] = {0, 1, 41, 61, 81, 100};
    return frames[level];
}
// The level a release fires right now.
int levelNow() {
    int level = static_cast<int>(game.player.laserPower);
    return level < 1 ? 1 : level;
}

int killsFrom(float x, int level) {
    int kills = 0;
    for (int i = 1; i <= game.shipCount; ++i)
        if (flying(i) && inReach(x, ship(i).x) && ship(i).health - static_cast<float>(level) < 1.0f)
            ++kills;
    return kills;
}

// The count the next chapter (or speed-up) needs exactly; 0 when none.
int nextMark() {
    switch (game.storyStage) {
    case 1: return 25;
    case 2: return 50;
    case 3: return 80;
    case 4: return 130;
    case 5: return 180;
    case 7: return game.speedUpMark + 5;
    default: return 0;
    }
}
// A shot that steps over the mark would lose every later chapter.
bool overshoots(int kills) {
    int mark = nextMark();
    return mark != 0 && game.shipsKilled < mark && game.shipsKilled + kills > mark;
}

float stepped(float x, int dir) {
    if (dir < 0 && x > 0.0f) return x - STEP;
    if (dir > 0 && x < 50.0f) return x + STEP;
    return x;
}

// Where to stand to destroy `t` with a shot of `level`: in reach, without
// stepping over the mark, near the player and near the ship. NAN when nowhere.
float bestSpot(const Ship& t, int level, float px) {
    float best = NAN, bestCost = 1e9f;
    for (int k = 0; k <= 100; ++k) {
        float p = k * STEP;
        if (!inReach(p, t.x) || overshoots(killsFrom(p, level))) continue;
        float cost = std::fabs(p - px) + 0.3f * std::fabs(p - aimX(t));
        if (cost < bestCost) {
            bestCost = cost;
            best = p;
        }
    }
    return best;
}

// Frames of slack: how long the ship may be left before going for it.
float slack(const Ship& s, float px) {
    return framesLeft(s) - std::fabs(aimX(s) - px) / STEP - framesToCharge(levelToDestroy(s.health));
}

// The ship due to land first (allowing for the walk and the charge) that can
// still be saved; a ship already out of reach in time is given up.
void pickTarget(float px, int level) {
    int best = 0;
    float bestSlack = 1e9f;
    for (int i = 1; i <= game.shipCount; ++i) {
        if (!flying(i)) continue;
        float s = slack(ship(i), px);
        if (s < -40.0f) continue;
        if (std::isnan(bestSpot(ship(i), std::max(level, levelToDestroy(ship(i).health)), px))) continue;
        if (s < bestSlack) {
            bestSlack = s;
            best = i;
        }
    }
    // Stay with the ship already chosen unless another is clearly more urgent.
    if (target != 0 && target <= game.shipCount && flying(target) && best != 0 &&
        slack(ship(target), px) < bestSlack + 60.0f &&
        !std::isnan(bestSpot(ship(target), level, px)))
        return;
    target = best;
}

// A laser ship that has aimed at the player for long, or has fired.
const Ship* shooterOver(float px) {
    for (int i = 1; i <= game.shipCount; ++i) {
        const Ship& s = ship(i);
        if (flying(i) && s.type == ship_type::GUNNER && inReach(px, s.x) &&
            (s.firing == 1 || s.reachFrames >= SHOOTER_PATIENCE))
            return &s;
    }
    return nullptr;
}

// Steps needed to leave the ship's reach going in `dir`; a large number when
// the edge of the field is in the way.
int stepsOut(float px, float shipX, int dir) {
    int steps = 0;
    for (float p = px; inReach(p, shipX); ++steps) {
        float next = stepped(p, dir);
        if (next == p) return 1000;
        p = next;
    }
    return steps;
}

// Shoot the laser ship down if that is allowed, else walk out of its reach.
Keys dodge(const Ship& s, float px, bool held) {
    Keys k{false, false, held};
    if (held && !overshoots(killsFrom(px, levelNow()))) {
        k.control = false;
        return k;
    }
    bool timeToCharge = s.firing == 0 || s.fireFrames < 17;
    if (!held && timeToCharge && !overshoots(killsFrom(px, 1))) {
        k.control = true;
        return k;
    }
    int dir = stepsOut(px, s.x, -1) <= stepsOut(px, s.x, +1) ? -1 : 1;
    k.left = dir < 0;
    k.right = dir > 0;
    k.control = held && game.chargeFrames < LAST_SAFE_CHARGE;
    return k;
}

}  // namespace

void reset() { target = 0; }

Keys decide(bool held) {
    if (game.ships.empty()) return {false, false, false};
    float px = game.player.x;
    if (const Ship* s = shooterOver(px)) return dodge(*s, px, held);

    int level = held ? levelNow() : 1;
    pickTarget(px, level);
    const Ship* t = target ? &ship(target) : nullptr;
    int need = t ? std::max(level, levelToDestroy(t->health)) : 1;
    float spot = t ? bestSpot(*t, need, px) : 25.0f;   // idle in the middle
    if (std::isnan(spot)) spot = px;

    Keys k{false, false, held};
    int dir = spot < px - 0.25f ? -1 : spot > px + 0.25f ? 1 : 0;
    k.left = dir < 0;
    k.right = dir > 0;
    float x = stepped(px, dir);

    if (!held) {
        // Start charging so that the charge is ready when the walk ends.
        float walk = std::fabs(spot - x) / STEP;
        k.control = t && (need == 1 ? inReach(x, t->x) : walk <= framesToCharge(need));
        return k;
    }
    int kills = killsFrom(x, level);
    bool destroysTarget = t && inReach(x, t->x) && t->health - static_cast<float>(level) < 1.0f;
    bool ready = t ? level >= levelToDestroy(t->health) : true;
    if (!overshoots(kills) && ((destroysTarget && ready) || !t || game.chargeFrames >= LAST_SAFE_CHARGE))
        k.control = false;
    return k;
}

}  // namespace aim
