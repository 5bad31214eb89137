// The rate the mixer renders at, and the resampling step every source is
// played with: the names the mixer's voices and its streams share.
#pragma once

#include <cstdint>

constexpr int MIXER_RATE = 48000;

// 32.32 step for playing a `rate` Hz source at the mixer's rate.
constexpr uint64_t mixer_step(int rate) {
    return (static_cast<uint64_t>(rate) << 32) / static_cast<uint64_t>(MIXER_RATE);
}
