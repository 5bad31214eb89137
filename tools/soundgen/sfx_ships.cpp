// The ships. Each engine loop is 2 s long and every component completes whole
// cycles in it (frequencies and modulation rates are multiples of 0.5 Hz;
// noise repeats with the loop), so the loop has no seam. Energy stays below
// about 5 kHz, so the 75000 Hz playback of the pitch table (1.7 times up)
// stays under the 22 kHz edge.
#include <cmath>

#include "sounds.h"
#include "synth.h"

namespace {

constexpr double LOOP_SECONDS = 2.0;

double t_of(size_t i) { return double(i) / FX_RATE; }

// Phase (cycles) of a tone of `hz` with a sine vibrato of +-depth Hz at `rate` Hz.
double vibrato_phase(double hz, double depth, double rate, double t) {
    return hz * t + depth * (1.0 - dm::cos_cycles(rate * t)) / (2.0 * dm::PI * rate);
}

// Type 1, slow and light: a high soft hum breathing once a second, a breath of air.
Buf loop1(size_t n, const Buf& noise) {
    Biquad air = bandpass(1800.0, 2.0, FX_RATE);
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        const double hum = dm::sin_cycles(330.0 * t) + 0.3 * dm::sin_cycles(660.0 * t) + 0.1 * dm::sin_cycles(990.0 * t);
        const double breath = 0.65 + 0.35 * dm::sin_cycles(1.0 * t);
        return (hum + 0.5 * air.run(noise[i])) * breath;
    });
}

// Type 2, heavy: two beating low saws over a sub-octave, low rumble, a slow chug.
Buf loop2(size_t n, const Buf& noise) {
    Biquad lp = lowpass(700.0, 0.9, FX_RATE), rumble = lowpass(180.0, 0.7, FX_RATE);
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        double v = saw_blep(55.0 * t, 55.0 / FX_RATE) + saw_blep(55.5 * t, 55.5 / FX_RATE);
        v = lp.run(v) + 0.8 * dm::sin_cycles(27.5 * t);
        const double chug = 0.7 + 0.3 * dm::sin_cycles(6.0 * t);
        return v * chug + 2.5 * rumble.run(noise[i]);
    });
}

// Type 3, warbling: two voices with deep, different vibratos, like a siren that drifts.
Buf loop3(size_t n, const Buf& noise) {
    Biquad air = bandpass(900.0, 1.0, FX_RATE);
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        const double a = vibrato_phase(440.0, 40.0, 6.0, t);
        const double b = vibrato_phase(660.0, 25.0, 4.5, t);
        double v = 0.6 * tri(a) + 0.4 * dm::sin_cycles(a) + 0.45 * dm::sin_cycles(b);
        return v + 0.2 * air.run(noise[i]);
    });
}

// Type 4, shimmering: beating pairs of high partials, each flickering at its
// own rate, over a glittering band of noise.
Buf loop4(size_t n, const Buf& noise) {
    Biquad glitter = bandpass(3500.0, 3.0, FX_RATE);
    static const double pairs[3][4] = {  // hz, hz of its twin, flicker rate, weight
        {880.0, 881.5, 8.0, 1.0}, {1320.0, 1322.0, 11.0, 0.7}, {1760.0, 1763.5, 13.5, 0.5}};
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        double v = 0.0;
        for (const auto& p : pairs) {
            const double flicker = 0.75 + 0.25 * dm::sin_cycles(p[2] * t);
            v += p[3] * flicker * (dm::sin_cycles(p[0] * t) + dm::sin_cycles(p[1] * t));
        }
        const double sparkle = 0.5 + 0.5 * dm::sin_cycles(16.0 * t);
        return v * 0.5 + 0.8 * sparkle * glitter.run(noise[i]);
    });
}

// Type 5, menacing: a low tritone growl through a slowly opening resonant
// filter, throbbing twice a second.
Buf loop5(size_t n, const Buf& noise) {
    Biquad lp = lowpass(400.0, 4.0, FX_RATE), growl = lowpass(120.0, 0.7, FX_RATE);
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        if (i % 16 == 0) retune_lowpass(lp, 250.0 + 450.0 * (0.5 + 0.5 * dm::sin_cycles(0.5 * t)), 4.0, FX_RATE);
        double v = saw_blep(46.0 * t, 46.0 / FX_RATE) + saw_blep(65.0 * t, 65.0 / FX_RATE);
        v += 0.3 * square_blep(92.0 * t, 92.0 / FX_RATE);
        const double th = 0.5 + 0.5 * dm::sin_cycles(2.0 * t);
        return lp.run(v) * (0.45 + 0.55 * th * th) + 2.0 * growl.run(noise[i]);
    });
}

// Per type: the pitch of its thud and the ring of its hull.
struct Hull {
    double thudHz, ringHz, weight;
};
const Hull HULLS[6] = {{}, {190.0, 760.0, 0.7}, {95.0, 410.0, 1.3}, {140.0, 560.0, 1.0},
                       {170.0, 930.0, 0.8}, {110.0, 370.0, 1.1}};

// A struck metal plate: inharmonic partials dying at different rates.
Buf clang(double hz, double len, double decay) {
    static const double ratio[4] = {1.0, 2.76, 5.40, 8.93};
    static const double amp[4] = {1.0, 0.6, 0.35, 0.2};
    Buf b(secs(len));
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        double v = 0.0;
        for (int k = 0; k < 4; ++k) {
            const double f = hz * ratio[k];
            if (f < 5500.0) v += amp[k] * dm::sin_cycles(f * t) * dm::exp(-t * (k + 1) / decay);
        }
        b[i] = static_cast<float>(v * perc(t, 0.001, 10.0));
    }
    fade_edges(b, 0, secs(0.01));
    return b;
}

// Pitched up to 75000 Hz a one-shot keeps nothing above the ear's range
// worth aliasing: two low-passes at 7 kHz.
void tame(Buf& b) {
    Biquad a = lowpass(7000.0, 0.7, FX_RATE), c = lowpass(7000.0, 0.7, FX_RATE);
    for (float& v : b) v = static_cast<float>(c.run(a.run(v)));
}

}  // namespace

Sound make_ship_loop(int type) {
    Sound s;
    const size_t n = secs(LOOP_SECONDS);
    const Buf noise = noise_table(n, name_seed("ship loop") + type);
    switch (type) {
        case 1: s.data = loop1(n, noise); break;
        case 2: s.data = loop2(n, noise); break;
        case 3: s.data = loop3(n, noise); break;
        case 4: s.data = loop4(n, noise); break;
        default: s.data = loop5(n, noise); break;
    }
    return s;
}

// Touching down: a thud, a grinding skid and a dull knock of the hull.
Sound make_ship_land(int type) {
    const Hull& h = HULLS[type];
    Sound s;
    s.data.assign(secs(1.1), 0.0f);
    mix_into(s.data, thump(h.thudHz, h.thudHz * 0.3, 0.9, 0.08, 0.25 * h.weight, FX_RATE), 0, 1.0, false);
    mix_into(s.data, swoosh(1500.0, 300.0, 0.8, 2.0, 0.05, 0.2, FX_RATE, name_seed("land") + type),
             static_cast<long>(secs(0.04)), 1.2, false);
    mix_into(s.data, clang(h.ringHz * 0.5, 0.6, 0.25), static_cast<long>(secs(0.02)), 0.25, false);
    fade_edges(s.data, 0, secs(0.05));
    tame(s.data);
    return s;
}

// Blown apart: a long roaring blast, a deep boom and a falling cry of the engine.
Sound make_ship_destroy(int type) {
    const Hull& h = HULLS[type];
    Sound s;
    s.data.assign(secs(1.9), 0.0f);
    mix_into(s.data, blast(1.9, 6000.0, 250.0, 0.4 * h.weight, FX_RATE, name_seed("destroy") + type), 0, 1.0, false);
    mix_into(s.data, thump(110.0, 32.0, 1.5, 0.15, 0.35 * h.weight, FX_RATE), 0, 0.9, false);
    Buf cry(secs(0.8));
    Phasor p;
    for (size_t i = 0; i < cry.size(); ++i) {
        const double t = t_of(i);
        const double hz = h.ringHz * dm::exp(-t / 0.3);
        cry[i] = static_cast<float>(tri(p.step(hz, FX_RATE)) * perc(t, 0.01, 0.2));
    }
    mix_into(s.data, cry, static_cast<long>(secs(0.03)), 0.25, false);
    fade_edges(s.data, 0, secs(0.1));
    tame(s.data);
    return s;
}

// Hit but not down: a bright clang of its hull with a sharp tick.
Sound make_ship_hit(int type) {
    const Hull& h = HULLS[type];
    Sound s;
    s.data = clang(h.ringHz, 0.45, 0.3);
    Rng rng(name_seed("hit") + type);
    Biquad bp = bandpass(3000.0, 1.0, FX_RATE);
    const size_t tick = secs(0.008);
    for (size_t i = 0; i < tick; ++i) s.data[i] += static_cast<float>(1.5 * bp.run(rng.bi()) * (1.0 - double(i) / tick));
    tame(s.data);
    return s;
}

// Cloaking: the shimmer slides down an octave and fades; uncloaking is the
// same played backwards, a shimmer swelling up out of nothing.
Sound make_cloak(bool uncloak) {
    Sound s;
    const double len = 0.9;
    s.data.assign(secs(len), 0.0f);
    Phasor a, b, c;
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = t_of(i);
        const double k = dm::pow(0.5, t / len);
        const double v = dm::sin_cycles(a.step(880.0 * k, FX_RATE)) + dm::sin_cycles(b.step(1322.0 * k, FX_RATE)) +
                         0.6 * dm::sin_cycles(c.step(1763.5 * k, FX_RATE));
        const double flicker = 0.7 + 0.3 * dm::sin_cycles(14.0 * t);
        s.data[i] = static_cast<float>(v * flicker * dm::exp(-t / 0.3));
    }
    mix_into(s.data, swoosh(3000.0, 600.0, len, 2.0, 0.01, 0.25, FX_RATE, name_seed("cloak")), 0, 1.5, false);
    fade_edges(s.data, secs(0.01), secs(0.05));
    tame(s.data);
    if (uncloak) {
        for (size_t i = 0, j = s.data.size() - 1; i < j; ++i, --j) std::swap(s.data[i], s.data[j]);
        fade_edges(s.data, secs(0.02), secs(0.03));
    }
    return s;
}

// The enemy's laser: a buzzing, falling ring-modulated zap, unlike the player's.
Sound make_enemy_laser() {
    Sound s;
    const double len = 0.6;
    s.data.assign(secs(len), 0.0f);
    Phasor p;
    Biquad lp = lowpass(4500.0, 0.7, FX_RATE);
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = t_of(i);
        const double hz = 150.0 + 1650.0 * dm::exp(-t / 0.15);
        const double v = saw_blep(p.step(hz, FX_RATE), hz / FX_RATE) * dm::sin_cycles(40.0 * t);
        s.data[i] = static_cast<float>(lp.run(v) * perc(t, 0.005, 0.2));
    }
    fade_edges(s.data, 0, secs(0.03));
    tame(s.data);
    return s;
}

// The enemy's shot strikes the player: a saturated low roar over a blast.
Sound make_laser_hit() {
    Sound s;
    const double len = 1.0;
    s.data = blast(len, 7000.0, 400.0, 0.3, FX_RATE, name_seed("laserhit"));
    Biquad lp = lowpass(900.0, 1.0, FX_RATE);
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = t_of(i);
        const double v = dm::tanh(3.0 * lp.run(square_blep(70.0 * t, 70.0 / FX_RATE))) * perc(t, 0.002, 0.35);
        s.data[i] = static_cast<float>(0.6 * s.data[i] + 0.6 * v);
    }
    fade_edges(s.data, 0, secs(0.05));
    tame(s.data);
    return s;
}
