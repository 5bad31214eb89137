// The player's laser: the power-up while charging, the five shot levels, and
// the ambience bed under a game.
#include "sounds.h"
#include "synth.h"

// About 100 frames of charging (1.7 s): a rising, tightening whine that a
// player can time a full charge by. It sounds whenever the player holds
// fire, so it is near a pure tone (a sine and a faint octave): a sweep of
// one partial covers one band at a time, where two saws under a low-pass
// opening to 4 kHz covered every band the far engines play in.
Sound make_power_up() {
    Sound s;
    const double len = 1.7;
    s.data.assign(secs(len), 0.0f);
    Phasor a, trem;
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = double(i) / FX_RATE, x = t / len;
        const double ph = a.step(140.0 * dm::pow(6.5, x), FX_RATE);
        const double v = dm::sin_cycles(ph) + 0.2 * dm::sin_cycles(2.0 * ph);
        const double tr = 0.75 + 0.25 * dm::sin_cycles(trem.step(5.0 + 20.0 * x, FX_RATE));
        s.data[i] = static_cast<float>(v * tr * (0.35 + 0.65 * x));
    }
    fade_edges(s.data, secs(0.02), secs(0.03));
    return s;
}

// A shot of level 1..5: each level longer, lower, with more voices, and from
// level 3 a crackle of noise. Its file level rises too.
// Everything stays under about 1.6 kHz: above it the hit of a ship is heard.
Sound make_laser(int level) {
    Sound s;
    const double len = 0.2 + 0.13 * level;
    s.data.assign(secs(len), 0.0f);
    const double f0 = 1450.0 - 100.0 * level, f1 = 500.0 - 60.0 * level;
    std::vector<Phasor> ph(static_cast<size_t>(level));
    Biquad lp = lowpass(6000.0, 0.7, FX_RATE);
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = double(i) / FX_RATE;
        const double hz = f1 + (f0 - f1) * dm::exp(-t / (len * 0.3));
        double v = 0.0;
        for (int k = 0; k < level; ++k) {
            const double h = hz * (1.0 + 0.008 * (k - (level - 1) / 2.0));
            v += square_blep(ph[static_cast<size_t>(k)].step(h, FX_RATE), h / FX_RATE);
        }
        v /= level;
        s.data[i] = static_cast<float>(lp.run(v) * perc(t, 0.003, len * 0.3));
    }
    // No thump: the explosion a shot causes owns the octaves around 100 Hz,
    // and a heavy shot there hid it. The noise gives a shot its weight.
    if (level >= 3)
        mix_into(s.data, blast(len, 5000.0, 600.0, len * 0.25, FX_RATE, name_seed("laser") + level), 0,
                 0.35 * (level - 2), false);
    Biquad dark[4] = {lowpass(1400.0, 0.54, FX_RATE), lowpass(1400.0, 1.31, FX_RATE), lowpass(1400.0, 0.54, FX_RATE),
                      lowpass(1400.0, 1.31, FX_RATE)};
    for (float& v : s.data) {
        double x = v;
        for (Biquad& f : dark) x = f.run(x);
        v = static_cast<float>(x);
    }
    fade_edges(s.data, 0, secs(0.02));
    return s;
}

// Under a game: wind in a low drone, 8 s, looping.
Sound make_ambience() {
    Sound s;
    const size_t n = secs(8.0);
    const Buf noise = noise_table(n, name_seed("ambience"));
    Biquad bp = bandpass(500.0, 0.8, FX_RATE), lp = lowpass(900.0, 0.7, FX_RATE);
    s.data = render_loop(n, [&](size_t i) {
        const double t = double(i) / FX_RATE;   // all rates below are whole cycles per 8 s
        if (i % 64 == 0) {
            const double fc = 500.0 + 250.0 * dm::sin_cycles(0.125 * t) + 120.0 * dm::sin_cycles(0.375 * t);
            const Biquad g = bandpass(fc, 0.8, FX_RATE);
            bp.b0 = g.b0; bp.b1 = g.b1; bp.b2 = g.b2; bp.a1 = g.a1; bp.a2 = g.a2;
        }
        const double gust = 0.6 + 0.4 * dm::sin_cycles(0.25 * t + 0.1);
        const double wind = lp.run(bp.run(noise[i])) * gust;
        const double hum = 0.25 * dm::sin_cycles(55.0 * t) + 0.12 * dm::sin_cycles(82.5 * t) * (0.5 + 0.5 * dm::sin_cycles(0.5 * t));
        return wind + hum * 0.5;
    });
    return s;
}
