// Small voices shared by the effect makers.
#pragma once

#include "dsp.h"

// Phase accumulator for swept oscillators; returns the phase before the step.
struct Phasor {
    double ph = 0.0;
    double step(double hz, double rate) {
        const double p = ph;
        ph += hz / rate;
        ph -= dm::floor(ph);
        return p;
    }
};

// A struck note: sine partials 1, 2, 3 (upper ones dying faster).
Buf bell(double hz, double len, double decay, int rate, double bright = 0.3);
// A plain sine beep with short linear edges.
Buf beep(double hz, double len, double edge, int rate);
// Filtered noise, a band from lo to hi sweeping over the length, shaped by a
// rise and an exponential fall.
Buf swoosh(double fromHz, double toHz, double len, double q, double attack, double decay, int rate, uint64_t seed);
// A falling sine: kick drums, thuds, impacts.
Buf thump(double fromHz, double toHz, double len, double sweep, double decay, int rate);
// Low-passed noise burst with a falling cutoff: explosions.
Buf blast(double len, double fromHz, double toHz, double decay, int rate, uint64_t seed);

// Renders a loop of n samples seamlessly: `fn(i)` (i = 0..n-1, called twice
// round) may keep filter state; the first round only settles that state, and
// the second round, which starts where a real repeat would, is kept. Every
// periodic part of fn must complete whole cycles in n samples.
template <class F>
Buf render_loop(size_t n, F fn) {
    Buf out(n);
    for (size_t i = 0; i < 2 * n; ++i) {
        const double v = fn(i % n);
        if (i >= n) out[i - n] = static_cast<float>(v);
    }
    return out;
}

// A table of white noise that repeats every n samples.
Buf noise_table(size_t n, uint64_t seed);
