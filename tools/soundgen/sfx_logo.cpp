// The two logos heard at start-up (the game cuts them at 11377 and 9376 ms):
// the first an arrival from the sky ending in a crash of light, the second
// the game's fanfare.
#include "music.h"
#include "sounds.h"
#include "synth.h"

namespace {

long at(double seconds) { return static_cast<long>(secs(seconds)); }

void chord(Buf& b, Inst inst, std::initializer_list<int> notes, double start, double len, double gain) {
    uint64_t k = 0;
    for (int n : notes) mix_into(b, play_note(inst, n, len, FX_RATE, name_seed("logo") + ++k), at(start), gain, false);
}

// A deep drone that swells and opens over `len` seconds.
Buf rising_drone(double len) {
    Buf b(secs(len));
    Biquad lp = lowpass(150.0, 1.5, FX_RATE);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / FX_RATE, x = t / len;
        if (i % 32 == 0) retune_lowpass(lp, 150.0 + 1400.0 * x * x, 1.5, FX_RATE);
        const double v = saw_blep(41.2 * t, 41.2 / FX_RATE) + saw_blep(61.74 * t, 61.74 / FX_RATE) +
                         0.5 * saw_blep(82.6 * t, 82.6 / FX_RATE);
        b[i] = static_cast<float>(lp.run(v) * (0.15 + 0.85 * x));
    }
    return b;
}

// Something passing fast overhead: a falling engine whine, loud in the middle.
Buf fly_by(double len) {
    Buf b(secs(len));
    Phasor p;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = double(i) / FX_RATE, x = t / len;
        const double hz = 520.0 - 300.0 * x;
        const double near = dm::exp(-(x - 0.45) * (x - 0.45) / 0.03);
        b[i] = static_cast<float>((tri(p.step(hz, FX_RATE)) + 0.5 * dm::sin_cycles(2.0 * p.ph)) * near);
    }
    return b;
}

}  // namespace

Sound make_logo1() {
    Sound s;
    s.data.assign(secs(11.4), 0.0f);
    mix_into(s.data, rising_drone(9.2), 0, 0.5, false);
    mix_into(s.data, swoosh(200.0, 3000.0, 8.0, 1.2, 6.0, 1.0, FX_RATE, name_seed("logo1 wind")), at(1.0), 0.35, false);
    mix_into(s.data, fly_by(2.2), at(5.6), 0.35, false);
    for (int k = 0; k < 3; ++k) {
        Sound z = make_laser(2 + k);
        scale_to_peak(z.data, -6.0 + 2.0 * k);
        mix_into(s.data, z.data, at(7.8 + 0.4 * k), 0.6, false);
    }
    // The crash of light: a full E minor chord, a boom and a long blast.
    chord(s.data, Inst::Brass, {40, 47, 52, 55, 59, 64}, 9.2, 1.2, 0.18);
    mix_into(s.data, thump(120.0, 35.0, 2.2, 0.1, 0.6, FX_RATE), at(9.2), 0.9, false);
    mix_into(s.data, blast(2.2, 5000.0, 200.0, 0.5, FX_RATE, name_seed("logo1 blast")), at(9.2), 0.4, false);
    reverb(s.data, FX_RATE, 0.25, 1.2, false);
    fade_edges(s.data, secs(0.05), secs(0.6));
    return s;
}

Sound make_logo2() {
    Sound s;
    s.data.assign(secs(9.4), 0.0f);
    struct N { int midi; double start, len; };
    static const N theme[] = {{64, 0.3, 0.4},  {71, 0.75, 0.4}, {76, 1.2, 0.8},  {74, 2.1, 0.3},
                              {72, 2.4, 0.3},  {71, 2.7, 0.9},  {67, 3.7, 0.4},  {69, 4.15, 0.4},
                              {71, 4.6, 0.4},  {76, 5.1, 0.5},  {75, 5.7, 2.6}};
    for (const N& n : theme)
        mix_into(s.data, play_note(Inst::Brass, n.midi, n.len, FX_RATE, 1), at(n.start), 0.35, false);
    chord(s.data, Inst::PadWarm, {40, 52, 55, 59}, 0.3, 1.8, 0.2);   // E minor
    chord(s.data, Inst::PadWarm, {36, 52, 55, 60}, 2.1, 1.6, 0.2);   // C
    chord(s.data, Inst::PadWarm, {38, 50, 54, 57}, 3.7, 2.0, 0.2);   // D
    chord(s.data, Inst::PadWarm, {40, 52, 56, 59, 64}, 5.7, 2.8, 0.22);  // E major: the light wins
    for (double t : {0.3, 2.1, 3.7, 5.7}) mix_into(s.data, play_drum(Drum::Tom, FX_RATE, 3), at(t), 0.7, false);
    mix_into(s.data, bell(midi_hz(88), 2.5, 0.7, FX_RATE, 0.3), at(5.7), 0.12, false);
    reverb(s.data, FX_RATE, 0.3, 1.2, false);
    fade_edges(s.data, secs(0.02), secs(1.2));
    return s;
}
