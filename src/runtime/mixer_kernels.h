// The inner loops of the mixer: resampling a voice's source into a scratch
// block, and adding a scratch block into the stereo output with a gain that
// may be gliding. Internal to the mixer.
#pragma once

#include <cstdint>

#include "runtime/mixer_samples.h"

// Renders up to `frames` frames of `s` starting at `pos` (32.32 fixed point)
// into dst (interleaved like the source) through the windowed-sinc kernel
// for `step` (mixer_sinc.h; sinc_init() must have run). Moves pos on.
// Returns the frames written; fewer when a single play ran out, in which
// case `ended` is set.
int resample(const Samples& s, uint64_t& pos, uint64_t step, bool loop, float* dst, int frames,
             bool& ended);

// Moves pos on by `frames` without rendering (a voice nobody can hear).
void advance_silent(const Samples& s, uint64_t& pos, uint64_t step, bool loop, int frames,
                    bool& ended);

// Adds `frames` source frames to the interleaved stereo `out`. The gain of
// channel c at frame i is target[c] - delta[c] * (left - 1 - i): so with
// left frames of ramp remaining, its last frame lands exactly on target.
// With delta 0 the gain is target throughout. The gains carry the source's
// scale too (1/32768 for 16-bit sources).
void add_mono(const float* src, int frames, float* out, const float target[2], const float delta[2],
              int left);
void add_stereo(const float* src, int frames, float* out, const float target[2],
                const float delta[2], int left);

// Scales interleaved stereo `frames` frames in place by a gain gliding on a
// straight line from `from` (before the first frame) to `to` (the last).
// With both exactly 1 it leaves the data as it is.
void scale_glide(float* io, int frames, float from, float to);
// The mean of the squares of `samples` samples (0 for none).
float mean_square(const float* x, int samples);
// out[i] = a[i] + b[i] for `samples` samples.
void add_buses(const float* a, const float* b, float* out, int samples);
