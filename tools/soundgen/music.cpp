/*
 * Renders one note of an instrument, or one drum hit, as a mono float buffer at the given rate;
 * play_note and play_drum pick the voice for the enum value. Each note voice allocates its held
 * length plus its own release, runs saws, squares, sines or triangles through a low-pass biquad,
 * and shapes the result with adsr, sometimes also PercEnv. Several voices retune their filter
 * every 32 samples, so the cutoff sweeps with the attack or decay while the filter keeps its
 * state. Any randomness comes only from the seed passed in.
 */
#include "music.h"

#include <algorithm>
#include <cstring>

#include "synth.h"

namespace {

// Two slightly detuned saws (or soft sines) through a low-pass, slow swell.
Buf pad_note(double hz, double len, int rate, double cutoff, bool soft, double attack, uint64_t seed) {
    Rng rng(seed);
    // Seeded start phases give each seed its own offset between the two detuned voices.
    const double p1 = rng.uni(), p2 = rng.uni();
    const double rel = 0.8;
    // Room for the 0.8 s release after the held length: a 1 s note at 44100 Hz takes 79380
    // samples.
    Buf b(static_cast<size_t>((len + rel) * rate));
    Biquad lp = lowpass(cutoff, 0.7, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // The voices sit 0.35% below and above the note: at 440 Hz they run at 438.46 and 441.54
        // Hz, a beat of about 3 Hz.
        const double a = p1 + hz * 0.9965 * t, c = p2 + hz * 1.0035 * t;
        double v;
        if (soft) v = dm::sin_cycles(a) + dm::sin_cycles(c) + 0.25 * (tri(2.0 * a) + tri(2.0 * c));
        else v = saw_blep(a, hz / rate) + saw_blep(c, hz / rate);
        b[i] = static_cast<float>(lp.run(v) * 0.5 * adsr(t, len, attack, 0.4, 0.8, rel));
    }
    return b;
}

// Bowed strings: a saw with a gentle, late vibrato.
Buf string_note(double hz, double len, int rate) {
    const double rel = 0.6;
    Buf b(static_cast<size_t>((len + rel) * rate));
    // Six times the note, capped at 3200 Hz: a 220 Hz note is filtered at 1320 Hz.
    Biquad lp = lowpass(std::min(3200.0, hz * 6.0), 0.7, rate);
    Phasor p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // A 0.4% vibrato at 5.2 Hz whose depth grows linearly to full over the first 0.5 s.
        const double vib = 1.0 + 0.004 * dm::sin_cycles(5.2 * t) * std::min(1.0, t / 0.5);
        b[i] = static_cast<float>(lp.run(saw_blep(p.step(hz * vib, rate), hz / rate)) * adsr(t, len, 0.18, 0.3, 0.85, rel));
    }
    return b;
}

// Brass: a saw whose filter opens with the attack.
Buf brass_note(double hz, double len, int rate) {
    const double rel = 0.35;
    Buf b(static_cast<size_t>((len + rel) * rate));
    Biquad lp = lowpass(hz * 2.0, 0.9, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // The cutoff starts at 1.5 times the note and rises toward 6.5 times with an 80 ms time
        // constant, capped at 4500 Hz: a 200 Hz note opens from 300 toward 1300 Hz.
        if (i % 32 == 0) retune_lowpass(lp, std::min(4500.0, hz * (1.5 + 5.0 * (1.0 - dm::exp(-t / 0.08)))), 0.9, rate);
        const double v = saw_blep(hz * t, hz / rate) + 0.5 * saw_blep(hz * 1.004 * t, hz / rate);
        b[i] = static_cast<float>(lp.run(v) * adsr(t, len, 0.04, 0.2, 0.75, rel));
    }
    return b;
}

// A plucked string: the tone darkens as it dies.
Buf pluck_note(double hz, double len, int rate) {
    Buf b(static_cast<size_t>((len + 0.4) * rate));
    Biquad lp = lowpass(4500.0, 0.8, rate);
    PercEnv env(0.002, 0.22, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        // The cutoff falls from twice the note plus 4500 Hz (capped at 7000) toward twice the
        // note, with an 80 ms time constant.
        if (i % 32 == 0) retune_lowpass(lp, std::min(7000.0, hz * 2.0 + 4500.0 * dm::exp(-t / 0.08)), 0.8, rate);
        const double v = 0.6 * saw_blep(hz * t, hz / rate) + 0.6 * tri(hz * t);
        // The adsr's 80 ms release cuts the decaying pluck off once the held length ends.
        b[i] = static_cast<float>(lp.run(v) * env.next() * adsr(t, len, 0.001, 0.0, 1.0, 0.08));
    }
    return b;
}

// Bass: a saw with a short filter blip, or a round sine with a little edge.
// Neither goes below its own note: the loops must stay bright on small speakers.
Buf bass_note(double hz, double len, int rate, bool sine) {
    const double rel = 0.08;
    Buf b(static_cast<size_t>((len + rel) * rate));
    Biquad lp = lowpass(900.0, 1.0, rate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        double v;
        if (sine) {
            v = dm::sin_cycles(hz * t) + 0.4 * dm::sin_cycles(2.0 * hz * t) + 0.15 * dm::sin_cycles(3.0 * hz * t);
        } else {
            // Only the saw bass sweeps: its cutoff drops from 2000 Hz toward 500 Hz with a 70 ms
            // time constant.
            if (i % 32 == 0) retune_lowpass(lp, 500.0 + 1500.0 * dm::exp(-t / 0.07), 1.0, rate);
            v = lp.run(saw_blep(hz * t, hz / rate));
        }
        b[i] = static_cast<float>(v * adsr(t, len, 0.005, 0.1, 0.8, rel));
    }
    return b;
}

// A lead voice: a mellow square or a breathy sine, with a vibrato that grows.
Buf lead_note(double hz, double len, int rate, bool square) {
    const double rel = 0.25;
    Buf b(static_cast<size_t>((len + rel) * rate));
    Biquad lp = lowpass(2400.0, 0.7, rate);
    Phasor p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / rate;
        const double f = hz * (1.0 + 0.006 * dm::sin_cycles(5.5 * t) * std::min(1.0, t / 0.4));
        const double ph = p.step(f, rate);
        const double v = square ? lp.run(square_blep(ph, f / rate)) * 0.6
                                : dm::sin_cycles(ph) + 0.12 * dm::sin_cycles(3.0 * ph);
        b[i] = static_cast<float>(v * adsr(t, len, 0.03, 0.15, 0.8, rel));
    }
    return b;
}

}  // namespace

Buf play_note(Inst inst, double midi, double len, int rate, uint64_t seed) {
    const double hz = midi_hz(midi);
    switch (inst) {
        case Inst::PadWarm: return pad_note(hz, len, rate, 2400.0, false, 0.35, seed);
        case Inst::PadSoft: return pad_note(hz, len, rate, 3000.0, true, 0.5, seed);
        case Inst::Strings: return string_note(hz, len, rate);
        case Inst::Brass: return brass_note(hz, len, rate);
        case Inst::Pluck: return pluck_note(hz, len, rate);
        case Inst::Bell: return bell(hz, len + 1.2, 0.5, rate, 0.35);
        case Inst::BassSaw: return bass_note(hz, len, rate, false);
        case Inst::BassSine: return bass_note(hz, len, rate, true);
        case Inst::LeadSquare: return lead_note(hz, len, rate, true);
        case Inst::LeadSine: return lead_note(hz, len, rate, false);
        case Inst::None: break;
    }
    // Inst::None, or any value outside the enum, yields an empty buffer.
    return {};
}

Buf play_drum(Drum d, int rate, uint64_t seed) {
    switch (d) {
        case Drum::Kick: {   // a short, tight knock with a click on top
            Buf b = thump(180.0, 60.0, 0.3, 0.025, 0.08, rate);
            // Without wrap, nothing that runs past the end of the thump folds back onto its start.
            mix_into(b, swoosh(3000.0, 2500.0, 0.02, 1.0, 0.0005, 0.004, rate, seed), 0, 0.5, false);
            return b;
        }
        case Drum::Tom: return thump(120.0, 75.0, 0.9, 0.08, 0.3, rate);
        case Drum::Snare: {
            Buf b = swoosh(1900.0, 1700.0, 0.25, 0.7, 0.001, 0.07, rate, seed);
            mix_into(b, thump(240.0, 180.0, 0.12, 0.02, 0.04, rate), 0, 0.6, false);
            return b;
        }
        case Drum::Clap: {
            Buf b(static_cast<size_t>(0.3 * rate), 0.0f);
            // Three noise bursts 11 ms apart, each with its own seed: at 44100 Hz they start at
            // samples 0, 485 and 970, and only the last one decays slowly enough to leave a tail.
            for (int k = 0; k < 3; ++k)
                mix_into(b, swoosh(1300.0, 1200.0, 0.2, 1.2, 0.001, k == 2 ? 0.08 : 0.01, rate, seed + k),
                         static_cast<long>(k * 0.011 * rate), 1.0, false);
            return b;
        }
        case Drum::HatClosed: return swoosh(7500.0, 7000.0, 0.06, 1.0, 0.001, 0.018, rate, seed);
        case Drum::HatOpen: return swoosh(7000.0, 6500.0, 0.3, 1.0, 0.001, 0.09, rate, seed);
        case Drum::Shaker: return swoosh(5000.0, 5000.0, 0.12, 1.5, 0.03, 0.03, rate, seed);
    }
    // A value outside the enum gives an empty buffer.
    return {};
}
