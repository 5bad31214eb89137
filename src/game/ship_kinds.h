// The numbers a ship is indexed by: its type, and the slot of each of its
// sounds in Ship::sounds (the game state keeps them as plain integers); and
// what sets the types apart, shared by the ships themselves and by the sound
// catalogue that lets a player hear them before meeting them.
#pragma once

#include <array>

namespace ship_type {
constexpr int SLOW = 1;      // falls slowly, one hit destroys it
constexpr int HEAVY = 2;     // falls fast and takes five levels of damage
constexpr int DRIFTER = 3;   // heavy, and swings sideways as it falls
constexpr int CLOAKER = 4;   // vanishes and reappears elsewhere when aimed at
constexpr int GUNNER = 5;    // fires back at a player who lingers beneath it
constexpr int COUNT = 5;
}  // namespace ship_type

namespace ship_sound {
constexpr int LOOP = 1;       // the engine, looped while the ship flies
constexpr int LAND = 2;
constexpr int DESTROY = 3;
constexpr int HIT = 4;        // a hit the ship survives
constexpr int CLOAK = 5;      // cloakers only
constexpr int UNCLOAK = 6;    // cloakers only
constexpr int LASER = 7;      // gunners only: its shot
constexpr int LASER_HIT = 8;  // gunners only: its shot hits the player
constexpr int COUNT = 8;
}  // namespace ship_sound

struct ShipTraits {
    float speed;       // fall per frame
    float health;      // hit points at spawn
    float landBelow;   // the ship lands when y goes below this
};

// Indexed by type 1..5.
inline constexpr ShipTraits SHIP_TYPES[ship_type::COUNT + 1] = {
    {0.0f, 0.0f, 0.0f}, {0.01f, 1.0f, 0.0f}, {0.02f, 5.0f, 0.0f},
    {0.02f, 5.0f, 1.0f}, {0.01f, 1.0f, 0.0f}, {0.01f, 1.0f, 0.0f},
};

// Playback rates (Hz) a ship's sounds are given at spawn; the sounds are
// recorded at 44100 Hz, so the first is an octave down. The sound maker and
// the listening report weigh an engine at each of them.
inline constexpr std::array<int, 6> SHIP_PITCH_RATES = {22050, 33500, 44100, 55420, 65003, 75000};
// The same, as the game draws them: entries 1..6.
inline constexpr int SHIP_PITCHES[7] = {0,
                                        SHIP_PITCH_RATES[0], SHIP_PITCH_RATES[1], SHIP_PITCH_RATES[2],
                                        SHIP_PITCH_RATES[3], SHIP_PITCH_RATES[4], SHIP_PITCH_RATES[5]};
inline constexpr int SHIP_PITCH_LOWEST = SHIP_PITCHES[1];
inline constexpr int SHIP_PITCH_HIGHEST = SHIP_PITCHES[6];
