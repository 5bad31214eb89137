// The rate the mixer renders at, the resampling step every source is played
// with, and the length of a fade: the names the mixer's voices and its
// streams share.
#pragma once

#include <cstdint>

constexpr int MIXER_RATE = 48000;

// A sound cut off in mid-wave (a stop, a pause) fades out over this many
// frames (4 ms) instead of stepping to silence: a step would click.
constexpr int MIXER_FADE_FRAMES = 192;

// 32.32 step for playing a `rate` Hz source at the mixer's rate.
constexpr uint64_t mixer_step(int rate) {
    return (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(MIXER_RATE);
}
