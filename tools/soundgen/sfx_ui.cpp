// Menu, story reader, radar and speaker-test cues: short, clean and each
// with its own contour, so a player learns them after a few hearings.
#include "sounds.h"
#include "synth.h"

namespace {

Sound mono(double len) {
    Sound s;
    s.data.assign(secs(len), 0.0f);
    return s;
}

// Notes (MIDI numbers) struck one after another `gap` seconds apart.
Sound arpeggio(std::initializer_list<double> notes, double gap, double len, double decay, double bright) {
    Sound s = mono(len);
    double at = 0.0;
    for (double n : notes) {
        const Buf b = bell(midi_hz(n), len - at, decay, FX_RATE, bright);
        mix_into(s.data, b, static_cast<long>(secs(at)), 0.5, false);
        at += gap;
    }
    return s;
}

}  // namespace

// Opening a menu: a bright rising major arpeggio.
Sound make_menu_open() { return arpeggio({72, 76, 79, 84}, 0.06, 0.7, 0.18, 0.3); }

// Moving in a menu: a tick, 25 ms.
Sound make_menu_click() {
    Sound s = mono(0.025);
    Rng rng(name_seed("click"));
    Biquad bp = bandpass(2600.0, 2.0, FX_RATE);
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = double(i) / FX_RATE;
        const double v = 0.7 * dm::sin_cycles(1800.0 * t) + 0.6 * bp.run(rng.bi());
        s.data[i] = static_cast<float>(v * perc(t, 0.0007, 0.004));
    }
    fade_edges(s.data, 0, secs(0.003));
    return s;
}

// Choosing: a confident upward fourth.
Sound make_menu_select() { return arpeggio({79, 84, 91}, 0.09, 0.6, 0.2, 0.45); }

// Nothing there: two falling buzzy tones, "uh-oh".
Sound make_unavailable() {
    Sound s = mono(0.62);
    const double notes[2] = {62.0, 57.0};
    for (int k = 0; k < 2; ++k) {
        Buf b(secs(0.26));
        Biquad lp = lowpass(1400.0, 0.8, FX_RATE);
        const double hz = midi_hz(notes[k]);
        for (size_t i = 0; i < b.size(); ++i) {
            const double t = double(i) / FX_RATE;
            const double env = adsr(t, 0.2, 0.01, 0.05, 0.7, 0.06);
            b[i] = static_cast<float>(lp.run(square_blep(hz * t, hz / FX_RATE)) * env);
        }
        mix_into(s.data, b, static_cast<long>(secs(0.3 * k)), 0.5, false);
    }
    return s;
}

// The story reader opens: a page-turn rush up into a soft chime.
Sound make_story_open() {
    Sound s = mono(0.8);
    mix_into(s.data, swoosh(400.0, 2200.0, 0.35, 1.5, 0.15, 0.08, FX_RATE, name_seed("s_open")), 0, 0.6, false);
    mix_into(s.data, bell(midi_hz(81), 0.5, 0.15, FX_RATE, 0.2), static_cast<long>(secs(0.28)), 0.4, false);
    return s;
}

// Next sentence: a small rising blip, 110 ms.
Sound make_story_continue() {
    Sound s = mono(0.11);
    Phasor p;
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = double(i) / FX_RATE;
        const double hz = 880.0 + 440.0 * (t / 0.11);
        s.data[i] = static_cast<float>(dm::sin_cycles(p.step(hz, FX_RATE)) * perc(t, 0.005, 0.03));
    }
    fade_edges(s.data, 0, secs(0.01));
    return s;
}

// The reader closes: a rush down onto a low chime.
Sound make_story_close() {
    Sound s = mono(0.8);
    mix_into(s.data, swoosh(2000.0, 350.0, 0.35, 1.5, 0.05, 0.12, FX_RATE, name_seed("s_close")), 0, 0.6, false);
    mix_into(s.data, bell(midi_hz(69), 0.55, 0.18, FX_RATE, 0.2), static_cast<long>(secs(0.22)), 0.4, false);
    return s;
}

// The radar beep: 60 ms, so beeps five frames (about 85 ms) apart stay apart.
Sound make_radar_beep() {
    Sound s = mono(0.06);
    const Buf a = beep(1250.0, 0.06, 0.005, FX_RATE);
    const Buf b = beep(2500.0, 0.06, 0.005, FX_RATE);
    mix_into(s.data, a, 0, 0.8, false);
    mix_into(s.data, b, 0, 0.2, false);
    return s;
}

static Sound two_beeps(double first, double second) {
    Sound s = mono(0.2);
    mix_into(s.data, beep(first, 0.07, 0.006, FX_RATE), 0, 0.8, false);
    mix_into(s.data, beep(second, 0.07, 0.006, FX_RATE), static_cast<long>(secs(0.11)), 0.8, false);
    return s;
}

// Radar switched on: low then high; off: high then low.
Sound make_radar_on() { return two_beeps(700.0, 1050.0); }
Sound make_radar_off() { return two_beeps(1050.0, 700.0); }

// The speaker test: three pulses on the left alone, then three on the right
// alone, all within 1.25 s (the game cuts it at 1380 ms).
Sound make_speaker_test() {
    Sound s;
    s.channels = 2;
    const size_t frames = secs(1.25);
    s.data.assign(frames * 2, 0.0f);
    Buf pulse = beep(660.0, 0.13, 0.01, FX_RATE);
    const Buf fifth = beep(990.0, 0.13, 0.01, FX_RATE);
    for (size_t i = 0; i < pulse.size(); ++i) pulse[i] = 0.6f * pulse[i] + 0.4f * fifth[i];
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 3; ++k) {
            const size_t at = secs(side * 0.64 + k * 0.17);
            for (size_t i = 0; i < pulse.size() && at + i < frames; ++i)
                s.data[(at + i) * 2 + side] += pulse[i];
        }
    }
    return s;
}
