// The resampler's filters: Kaiser-windowed sinc kernels in polyphase tables,
// built once before the first mix and only read after. Internal to the mixer.
//
// A source played slower than the output rate (step <= 1) is filtered at
// its own Nyquist frequency, so its spectrum's images above it are gone; one
// played faster is filtered at the output's Nyquist frequency (in source
// terms 0.5 / step), so what would fold back is gone before it can. The
// faster kernels are the unit one stretched by the step, with more taps; a
// voice takes the one made for the nearest step at or above its own. With
// this window and 1024 phases a sine below 0.35 of the lower of the source
// and output rates comes through with every image and alias more than 60 dB
// under it (2048 phases gained 3 dB there, and doubled the tables that a
// thousand voices keep in the cache).
#pragma once

#include <cstddef>
#include <cstdint>

struct SincKernel {
    int taps = 0;               // a multiple of 8; taps at i - taps/2 + 1 .. i + taps/2
    uint64_t maxStep = 0;       // 32.32: the fastest step it is made for
    // SINC_PHASES rows of `taps` coefficients, Q14, each 16-byte aligned.
    const int16_t* rows = nullptr;
    // The row for a 32-bit position fraction (the nearest of the phases).
    const int16_t* row(uint32_t frac) const {
        return rows + static_cast<size_t>(frac >> (32 - SINC_PHASE_BITS)) * static_cast<size_t>(taps);
    }
    static constexpr int SINC_PHASE_BITS = 10;
};

constexpr int SINC_PHASES = 1 << SincKernel::SINC_PHASE_BITS;
constexpr float SINC_UNIT = 1.0f / 16384.0f;  // a coefficient's Q14 scale
// The most taps any kernel reaches either side of the position.
constexpr int SINC_MAX_REACH = 36;

// Builds every table (the first call only; the mixer calls it when made, so
// the audio thread never does).
void sinc_init();
// The kernel for a 32.32 step: the unit one at or under 1, a stretched one
// over it (the last covers steps up to 4.25).
const SincKernel& sinc_for_step(uint64_t step);
// A longer unit kernel for a single stream (the speech), whose source rate
// sits far under the output's: its images start closer to the band's edge.
const SincKernel& sinc_long();
