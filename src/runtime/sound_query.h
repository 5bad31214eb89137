// A look inside the sound service for tests, benchmarks and tools: what the
// game's operations have set. The game itself never needs it.
#pragma once

#include <cstddef>

#include "runtime/mixer_samples.h"

class Mixer;

struct SoundState {
    int volume = 0;               // attenuation, hundredths of a dB, -10000..0
    int pan = 0;                  // -10000..10000, positive attenuates the left
    int frequency = 0;            // Hz
    bool playing = false;         // playing now (a single play that ran out is not)
    const Samples* samples = nullptr;  // the shared sample data
};

bool sound_inspect(int handle, SoundState& out);
int sound_live_voices();          // voices alive: held by sounds or playing out a release
size_t sound_numbered_slots();    // size of the numbered slot table
// The mixer the device pulls; tests with no device of their own call its mix().
Mixer& sound_mixer();
