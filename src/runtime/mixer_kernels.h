// The inner loops of the mixer: resampling a voice's source onto the stereo
// bus with its gains, which may be gliding, and the buses' own arithmetic.
// Internal to the mixer.
#pragma once

#include <cstdint>

#include "runtime/mixer_samples.h"

// A voice's gains over a block: channel c's gain at frame i is
// target[c] - delta[c] * (left - 1 - i), so with left frames of glide
// remaining its last frame lands exactly on target. With delta 0 the gain is
// target throughout. The gains carry the source's scale too (1/32768 for
// 16-bit sources).
struct Gains {
    const float* target;
    const float* delta;
    int left;
    float at(int i, int c) const { return target[c] - delta[c] * static_cast<float>(left - 1 - i); }
    // The same gains seen from `frames` frames further on.
    Gains after(int frames) const { return {target, delta, left - frames}; }
};

// Renders up to `frames` frames of `s` starting at `pos` (32.32 fixed point)
// through the windowed-sinc kernel for `step` (mixer_sinc.h; sinc_init()
// must have run) and adds them with gains `g` to the interleaved stereo
// `out`; `scratch` holds 2 * frames floats for sources that are not mono
// 16-bit (those are added as they are rendered). Moves pos on. Returns the
// frames added; fewer when a single play ran out, in which case `ended` is
// set.
int resample_add(const Samples& s, uint64_t& pos, uint64_t step, bool loop, const Gains& g, float* out,
                 int frames, float* scratch, bool& ended);

// Whether resample_add takes AVX2 where the processor has it (the default);
// off, SSE2 alone. Answers whether AVX2 is now taken. For tests, with no
// mix running: both give the same samples.
bool resample_wide(bool on);

// Moves pos on by `frames` without rendering (a voice nobody can hear).
void advance_silent(const Samples& s, uint64_t& pos, uint64_t step, bool loop, int frames,
                    bool& ended);

// Adds `frames` source frames to the interleaved stereo `out` with gains `g`.
void add_mono(const float* src, int frames, float* out, const Gains& g);
void add_stereo(const float* src, int frames, float* out, const Gains& g);

// Scales interleaved stereo `frames` frames in place by a gain gliding on a
// straight line from `from` (before the first frame) to `to` (the last).
// With both exactly 1 it leaves the data as it is.
void scale_glide(float* io, int frames, float from, float to);
// The mean of the squares of `samples` samples (0 for none).
float mean_square(const float* x, int samples);
// out[i] = a[i] + b[i] for `samples` samples.
void add_buses(const float* a, const float* b, float* out, int samples);
