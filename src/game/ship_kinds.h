// The numbers a ship is indexed by: its type, and the slot of each of its
// sounds in Ship::sounds. The game state keeps them as plain integers.
#pragma once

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
