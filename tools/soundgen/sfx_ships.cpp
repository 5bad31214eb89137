// The ships. Each engine loop is 2 s long and every component completes whole
// cycles in it (frequencies and modulation rates are multiples of 0.5 Hz;
// noise repeats with the loop), so the loop has no seam.
//
// A far ship is heard through the engines of nearer ones, 6 to 20 dB louder:
// it is heard where it has a band to itself. So each engine keeps its energy
// in one narrow place, a third of an octave or so, and the five places are
// spread from 400 Hz to 5 kHz: a nearer ship of another type, or of the same
// type at another pitch, mostly leaves the far ship's band free. A sound
// spread over many bands would cover them all for every ship behind it.
//
// The five engines are told apart by ear on three axes, every pair differing
// in at least two of them:
//   type  family  rhythm            register (at the file's rate)
//   1     tonal   flutter 24.5 Hz   high, 3.3 kHz
//   2     pulsed  chuff 3.5 Hz      middle, 2.1 kHz
//   3     tonal   siren 0.5 Hz      low, 640 Hz
//   4     noisy   swell 0.5 Hz      highest, 5 kHz
//   5     pulsed  growl 24.5 Hz     lowest, 400 Hz
// The pitch table plays a loop at 22050 to 75000 Hz, which scales every rate
// by up to 3.4; the rhythms are 7 times apart, so two of them stay at least
// 2 times apart whatever pitches two ships draw. Two types that share a
// family or a rhythm have registers over five times apart, so one is still
// 1.5 times higher whatever pitches they draw. Noise needs a wide band to be
// heard as noise, which only the highest register gives within a third of
// an octave. The lowest keeps its energy above 300 Hz, so even at the lowest
// pitch it sits above 150 Hz where small speakers still play; nothing goes
// above about 9 kHz, so the 75000 Hz pitch stays under the ear's edge. The
// swells stay shallow: a far ship in the trough of its swell is still heard.
#include <cmath>

#include "sounds.h"
#include "synth.h"

namespace {

constexpr double LOOP_SECONDS = 2.0;

double t_of(size_t i) { return double(i) / FX_RATE; }

// 0..1, lowest at the loop's start: the shape of a swell or a flutter.
double rise(double rate, double t) { return 0.5 - 0.5 * dm::cos_cycles(rate * t); }

// Type 1, light: a high whistle of two close tones, fluttering fast like wings.
Buf loop1(size_t n, const Buf&) {
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        const double tone = dm::sin_cycles(3300.0 * t) + 0.5 * dm::sin_cycles(3480.0 * t);
        return tone * (0.55 + 0.45 * rise(24.5, t));
    });
}

// Type 2, heavy: a steam engine chuffing three and a half times a second,
// each chuff a hiss in a narrow band, struck hard and dying away, cut into
// quick puffs (seven to a chuff): the puffs keep every moment of it heard,
// where a chuff left to die would leave gaps that the music fills.
Buf loop2(size_t n, const Buf& noise) {
    Biquad a = bandpass(2100.0, 7.0, FX_RATE), b = bandpass(2100.0, 7.0, FX_RATE);
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        const double ph = frac(3.5 * t), puff = frac(24.5 * t);
        const double chuff = 0.2 + 0.8 * dm::exp(-ph * 3.0);
        return b.run(a.run(noise[i])) * chuff * (puff < 0.7 ? rise(1.0, puff / 0.7) : 0.0);
    });
}

// Type 3, drifting: a low siren, rising and falling a little once every two
// seconds, louder as it rises.
Buf loop3(size_t n, const Buf&) {
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        const double a = 640.0 * t + 18.0 * (1.0 - dm::cos_cycles(0.5 * t)) / (2.0 * dm::PI * 0.5);
        return dm::sin_cycles(a) * (0.6 + 0.4 * rise(0.5, t));
    });
}

// Type 4, shimmering: noise ringing high up in one band, like air through a
// grille, swelling and fading every two seconds.
Buf loop4(size_t n, const Buf& noise) {
    Biquad a = bandpass(5000.0, 5.0, FX_RATE), b = bandpass(5000.0, 5.0, FX_RATE);
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        return b.run(a.run(noise[i])) * (0.6 + 0.4 * rise(0.5, t));
    });
}

// Type 5, the one that shoots: a growl, a low tone beating against its
// neighbour and cut into 24.5 soft pulses a second.
Buf loop5(size_t n, const Buf&) {
    return render_loop(n, [&](size_t i) {
        const double t = t_of(i);
        const double ph = frac(24.5 * t);
        const double pulse = ph < 0.5 ? rise(1.0, 2.0 * ph) : 0.0;   // a raised cosine, half a period long
        return (dm::sin_cycles(400.0 * t) + 0.6 * dm::sin_cycles(424.5 * t)) * pulse;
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

// An explosion is weighed against its shot over its first 400 ms; after
// that its broad roar would only cover the far engines, for a kill every
// second or two in a full field. So from 0.35 s the roar fades within a
// tenth of a second into a rumble under 400 Hz, below every engine's band
// but the lowest, which dies four times slower.
namespace {
void fade_tail(Buf& b) {
    constexpr double FROM_S = 0.35, FADE_S = 0.12;
    Biquad a = lowpass(400.0, 0.7, FX_RATE), c = lowpass(400.0, 0.7, FX_RATE);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i), low = c.run(a.run(b[i]));
        if (t < FROM_S) continue;
        const double k = dm::exp(-(t - FROM_S) / FADE_S);
        b[i] = static_cast<float>(k * b[i] + (1.0 - k) * low * dm::exp(-(t - FROM_S) / (4.0 * FADE_S)));
    }
}
}  // namespace

// Blown apart: a roaring blast, a deep boom and a falling cry of the engine.
Sound make_ship_destroy(int type) {
    const Hull& h = HULLS[type];
    Sound s;
    s.data.assign(secs(1.9), 0.0f);
    // The blast carries the kill's loudness (a thump alone weighs little to
    // the ear); the thump keeps the octave around 100 Hz, where no shot is.
    // The blast starts under 2.5 kHz: from 6 kHz its roar hid the higher
    // engines of far ships across the field.
    mix_into(s.data, blast(1.9, 2500.0, 250.0, 0.4 * h.weight, FX_RATE, name_seed("destroy") + type), 0, 1.8, false);
    mix_into(s.data, thump(110.0, 32.0, 1.5, 0.15, 0.35 * h.weight, FX_RATE), 0, 0.9, false);
    Buf cry(secs(0.8));
    Phasor p;
    for (size_t i = 0; i < cry.size(); ++i) {
        const double t = t_of(i);
        const double hz = h.ringHz * dm::exp(-t / 0.3);
        cry[i] = static_cast<float>(tri(p.step(hz, FX_RATE)) * perc(t, 0.01, 0.2));
    }
    mix_into(s.data, cry, static_cast<long>(secs(0.03)), 0.25, false);
    // A 25 ms swell rather than a hard edge: the shot that caused it owns the
    // first instant, and two ships blown up by one shot do not add up to a click.
    fade_edges(s.data, secs(0.025), secs(0.1));
    fade_tail(s.data);
    tame(s.data);
    return s;
}

// A small bright bell of armour plate: three inharmonic partials, the
// upper ones dying faster.
Buf ping(double hz, double len, double decay) {
    static const double ratio[3] = {1.0, 1.41, 1.76};
    static const double amp[3] = {1.0, 0.55, 0.35};
    Buf b(secs(len));
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        double v = 0.0;
        for (int k = 0; k < 3; ++k) v += amp[k] * dm::sin_cycles(hz * ratio[k] * t) * dm::exp(-t * (k + 1) / decay);
        b[i] = static_cast<float>(v * perc(t, 0.001, 10.0));
    }
    return b;
}

// Hit but not down: a ricochet, two pings of its armour. The hit is heard
// at the ship's own volume under the player's full-volume shot, so it keeps
// out of the shot's way: its pings sit over 1.6 kHz, where the shots have
// little, even from a ship of the lowest pitch, which plays them an octave
// down; and under 6 kHz from one of the highest, 1.7 times up, where older
// ears still hear them. Its louder second ping comes 90 ms later, as the
// shot's burst dies.
Sound make_ship_hit(int type) {
    const Hull& h = HULLS[type];
    const double hz = 3280.0 + 0.25 * h.ringHz;
    Sound s;
    s.data.assign(secs(0.5), 0.0f);
    mix_into(s.data, ping(hz * 1.06, 0.4, 0.06), 0, 0.45, false);
    mix_into(s.data, ping(hz, 0.4, 0.09), static_cast<long>(secs(0.09)), 1.0, false);
    Biquad a = highpass(3000.0, 0.7, FX_RATE), b = highpass(3000.0, 0.7, FX_RATE);
    for (float& v : s.data) v = static_cast<float>(b.run(a.run(v)));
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
