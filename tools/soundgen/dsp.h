// The synthesizer's building blocks: a seeded noise source, band-limited
// oscillators, filters, envelopes, a room reverb and level tools. Samples are
// floats in -1..1; every routine is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "detmath.h"

using Buf = std::vector<float>;

// xorshift64*: the same sequence for the same seed on every machine.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next();
    double uni();    // 0 <= x < 1
    double bi();     // -1 <= x < 1
    int below(int n);
};
uint64_t name_seed(const char* name);   // FNV-1a of the name

double midi_hz(double note);
double db_gain(double db);
double frac(double x);

// Band-limited saw and square (polyBLEP) from a phase in cycles and the phase
// step per sample.
double saw_blep(double phase, double dt);
double square_blep(double phase, double dt);
double tri(double phase);

// RBJ biquads, direct form I in double.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x);
};
Biquad lowpass(double fc, double q, double rate);
Biquad highpass(double fc, double q, double rate);
Biquad bandpass(double fc, double q, double rate);
// Recompute the coefficients of a running filter (sweeps) keeping its state.
void retune_lowpass(Biquad& f, double fc, double q, double rate);

// Envelopes over time in seconds.
double adsr(double t, double len, double a, double d, double s, double r);
double perc(double t, double a, double decay);   // attack then exponential decay (time constant)
// perc() sample by sample, for the hot loops: the decay is one multiply.
struct PercEnv {
    double attackSamples, k, v = 1.0;
    long i = 0;
    PercEnv(double a, double decay, int rate);
    double next();
};

// Mix `src` into `dst` starting at sample `at`; with wrap the index runs
// modulo dst.size(), which is how loops stay seamless: whatever rings past
// the end of the loop sounds again at its start.
void mix_into(Buf& dst, const Buf& src, long at, double gain, bool wrap);

// A Schroeder room (four combs, two all-passes). On a loop it runs over the
// loop twice and keeps the second pass, so the tail of the end rings into
// the start.
void reverb(Buf& buf, double rate, double mix, double size, bool loop);

double peak_of(const Buf& b);
double rms_of(const Buf& b);
void scale(Buf& b, double gain);
void scale_to_peak(Buf& b, double dbfs);
// Memoryless soft limiter: linear below the knee, never above the ceiling.
void soft_limit(Buf& b, double knee, double ceiling);
void fade_edges(Buf& b, size_t in, size_t out);
// fade_edges for interleaved frames: the first and last frame become silent.
void fade_frames(Buf& b, int channels, size_t in, size_t out);

// Ungated K-weighted loudness (LUFS) of a loop played back at `rate`: the
// same samples sound higher and brighter at a higher rate, and the weighting
// hears that.
double k_loudness(const Buf& b, double rate);
// Turns a loop (interleaved frames) so that it starts where the waveform is
// nearest rest, looking `window` frames either side of its start: a loop
// that starts and stops there makes no click, and turning keeps it seamless.
void rotate_to_rest(Buf& b, int channels, size_t window);
