/*
 * Renders each shared voice into a new buffer of len times rate samples, one loop step per sample,
 * with PercEnv shaping the level. Noise comes from an Rng built from the given seed, so the same
 * arguments give the same sound. Swept filters get new coefficients every 32 samples rather than
 * every sample. Every voice but beep and noise_table ends by handing fade_edges a short span of 10
 * or 20 ms.
 */
#include "synth.h"

Buf bell(double hz, double len, double decay, int rate, double bright) {
    Buf b(static_cast<size_t>(len * rate));
    // The second and third partials use envelopes with half and 0.3 of the main decay, so they die
    // faster; they are scaled by bright and 0.4 times bright.
    PercEnv env(0.003, decay, rate), e2(0.0, decay * 0.5, rate), e3(0.0, decay * 0.3, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double v = dm::sin_cycles(hz * t);
        v += bright * dm::sin_cycles(2.0 * hz * t) * e2.next();
        v += bright * 0.4 * dm::sin_cycles(3.0 * hz * t) * e3.next();
        b[i] = static_cast<float>(v * env.next());
    }
    fade_edges(b, 0, static_cast<size_t>(0.01 * rate));
    return b;
}

Buf beep(double hz, double len, double edge, int rate) {
    Buf b(static_cast<size_t>(len * rate));
    const double n = double(b.size());
    const double e = edge * rate;
    for (size_t i = 0; i < b.size(); ++i) {
        double g = 1.0;
        // Linear ramps over edge seconds at each end; when the note is shorter than two edges, the
        // fade-out line runs second and wins where they overlap.
        if (i < e) g = i / e;
        if (n - i < e) g = (n - i) / e;
        b[i] = static_cast<float>(g * dm::sin_cycles(hz * i / rate));
    }
    return b;
}

Buf swoosh(double fromHz, double toHz, double len, double q, double attack, double decay, int rate, uint64_t seed) {
    Buf b(static_cast<size_t>(len * rate));
    Rng rng(seed);
    Biquad f = bandpass(fromHz, q, rate);
    PercEnv env(attack, decay, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        if (i % 32 == 0) {
            // Exponential sweep: from 200 to 800 Hz over len, at t = len/2 fc = 200 * 4^0.5 = 400
            // Hz.
            const double fc = fromHz * dm::pow(toHz / fromHz, t / len);
            const Biquad g = bandpass(fc, q, rate);
            // Only the coefficients are copied, so f keeps its running state and the sweep carries
            // on without restarting the filter.
            f.b0 = g.b0; f.b1 = g.b1; f.b2 = g.b2; f.a1 = g.a1; f.a2 = g.a2;
        }
        b[i] = static_cast<float>(f.run(rng.bi()) * env.next());
    }
    fade_edges(b, 0, static_cast<size_t>(0.01 * rate));
    return b;
}

Buf thump(double fromHz, double toHz, double len, double sweep, double decay, int rate) {
    Buf b(static_cast<size_t>(len * rate));
    Phasor p;
    PercEnv env(0.002, decay, rate), glide(0.0, sweep, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double hz = toHz + (fromHz - toHz) * glide.next();
        // Phasor adds up the phase step by step, so a changing hz bends the pitch smoothly instead
        // of jumping as hz times t would.
        b[i] = static_cast<float>(dm::sin_cycles(p.step(hz, rate)) * env.next());
    }
    fade_edges(b, 0, static_cast<size_t>(0.01 * rate));
    return b;
}

Buf blast(double len, double fromHz, double toHz, double decay, int rate, uint64_t seed) {
    Buf b(static_cast<size_t>(len * rate));
    Rng rng(seed);
    Biquad f1 = lowpass(fromHz, 0.7, rate), f2 = f1;
    PercEnv env(0.004, decay, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        if (i % 32 == 0) {
            // The cutoff falls toward toHz with a time constant of 0.3 len: from 4000 to 200 Hz,
            // at t = 0.3 len fc = 200 + 3800 * 0.368, about 1598 Hz.
            const double fc = toHz + (fromHz - toHz) * dm::exp(-t / (len * 0.3));
            retune_lowpass(f1, fc, 0.7, rate);
            retune_lowpass(f2, fc, 0.7, rate);
        }
        // Two identical low-passes in series give a steeper roll-off than one.
        b[i] = static_cast<float>(f2.run(f1.run(rng.bi())) * env.next());
    }
    fade_edges(b, 0, static_cast<size_t>(0.02 * rate));
    return b;
}

Buf noise_table(size_t n, uint64_t seed) {
    Buf b(n);
    Rng rng(seed);
    for (float& v : b) v = static_cast<float>(rng.bi());
    return b;
}
