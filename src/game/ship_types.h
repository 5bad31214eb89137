// What sets the five ship types apart, shared by the ships themselves and by
// the sound catalogue that lets a player hear them before meeting them.
#pragma once

struct ShipTraits {
    float speed;       // fall per frame
    float health;      // hit points at spawn
    float landBelow;   // the ship lands when y goes below this
};

// Indexed by type 1..5.
inline constexpr ShipTraits SHIP_TYPES[6] = {
    {0.0f, 0.0f, 0.0f}, {0.01f, 1.0f, 0.0f}, {0.02f, 5.0f, 0.0f},
    {0.02f, 5.0f, 1.0f}, {0.01f, 1.0f, 0.0f}, {0.01f, 1.0f, 0.0f},
};

// Playback rates (Hz) a ship's sounds are given at spawn, entries 1..6; the
// sounds are recorded at 44100 Hz, so entry 1 is an octave down.
inline constexpr int SHIP_PITCHES[7] = {0, 22050, 33500, 44100, 55420, 65003, 75000};
inline constexpr int SHIP_PITCH_LOWEST = SHIP_PITCHES[1];
inline constexpr int SHIP_PITCH_HIGHEST = SHIP_PITCHES[6];
