// The master limiter: the last stage of the mix, so that a pile-up of loud
// sounds is turned down smoothly instead of saturating. It looks ahead a
// little over a millisecond, so the gain is already down when a peak comes
// out, and it counts the peaks between samples (estimated at twice the rate by a windowed sinc)
// so the converter's reconstruction stays under the ceiling too. Below the
// ceiling it is exactly transparent: the output is the input, delayed.
#pragma once

#include <cstdint>

class Limiter {
public:
    static constexpr int LOOKAHEAD = 64;          // frames the gain averages over
    static constexpr int DELAY = LOOKAHEAD + 3;   // frames from input to output
    static constexpr float CEILING = 0.8912509f;  // -1 dBFS

    Limiter();
    // Interleaved stereo, in place: frame k out is frame k - DELAY in, scaled.
    void process(float* io, int frames);

private:
    static constexpr int RING = 128;              // > DELAY + 2, a power of two
    // A frame's requirement also covers the peak between the frames 4 and 3
    // before it (the interpolator needs 4 frames on either side of a midpoint).
    static constexpr int HOLD = LOOKAHEAD + 4;
    static constexpr int TAPS = 8;

    float need(float l, float r);
    float held();
    float frame_gain(float h);

    float in[RING][2] = {};   // the delay line
    float req[RING] = {};     // per frame: the most gain it allows (1 when it needs none)
    float hist[TAPS - 1][2] = {};  // the inputs before this one, for the midpoint estimate
    uint32_t at = 0;          // frames taken so far (ring index = at % RING)
    int sinceLoud = 1 << 30;  // frames since one needed less than unity gain
    float release = 1.0f;     // the held gain after its release glide
    double sum = LOOKAHEAD;   // of the last LOOKAHEAD released gains
    float window[LOOKAHEAD];  // those gains
    int sinceBelowUnity = 1 << 30;
};
