// The step sequencer. Patterns hold 16 steps per bar:
//   pad   'x' the bar's chord starts, '-' holds, '.' rests
//   bass  '1'..'4' the chord's n-th tone, 'o' its first tone an octave up
//   arp   '0'..'7' the chord's tones counted upwards through the octaves
//   lead  'x' a melody note starts (its pitch is composed below)
// and in every one '-' holds the note before it and '.' is a rest.
#include <cstring>

#include "music.h"
#include "synth.h"

namespace {

struct Event {
    int step, len;   // in steps
    char what;
};

// The notes of one bar of a pattern.
std::vector<Event> events(const char* steps) {
    std::vector<Event> out;
    const int n = static_cast<int>(std::strlen(steps));
    for (int s = 0; s < n && s < 16; ++s) {
        if (steps[s] == '-' || steps[s] == '.' || steps[s] == ' ') continue;
        int len = 1;
        while (s + len < n && s + len < 16 && steps[s + len] == '-') ++len;
        out.push_back({s, len, steps[s]});
    }
    return out;
}

int chord_tone(const std::vector<int>& chord, int k) {
    const int n = static_cast<int>(chord.size());
    return chord[static_cast<size_t>(k % n)] + 12 * (k / n);
}

struct MelodyNote {
    int bar, step, len, midi;
};

bool in_chord(const std::vector<int>& chord, int semis) {
    for (int c : chord)
        if (((c - semis) % 12 + 12) % 12 == 0) return true;
    return false;
}

int degree_midi(const Track& t, int deg) {
    const int n = static_cast<int>(t.scale.size());
    const int oct = (deg >= 0 ? deg / n : -((-deg + n - 1) / n));
    return t.root + 12 * t.lead.octave + t.scale[static_cast<size_t>(deg - oct * n)] + 12 * oct;
}

// A four-bar phrase: chord tones on the strong steps, mostly stepwise motion
// between them; `cadence` ends it on the key's root.
std::vector<MelodyNote> compose_phrase(const Track& t, uint64_t seed, bool cadence) {
    Rng rng(seed);
    std::vector<MelodyNote> out;
    int deg = 4;
    const std::vector<Event> rhythm = events(t.lead.steps);
    for (int bar = 0; bar < 4; ++bar) {
        const std::vector<int>& chord = t.chords[static_cast<size_t>(bar) % t.chords.size()];
        for (const Event& e : rhythm) {
            if (e.step % 8 == 0) {
                int best = deg, tries = 0;
                for (int d = deg - 3; d <= deg + 3; ++d)
                    if (in_chord(chord, degree_midi(t, d) - t.root) && rng.below(++tries) == 0) best = d;
                deg = best;
            } else {
                static const int moves[6] = {-2, -1, -1, 1, 1, 2};
                deg += moves[rng.below(6)];
            }
            if (deg < 0) deg = 1;
            if (deg > 10) deg = 9;
            out.push_back({bar, e.step, e.len, degree_midi(t, deg)});
        }
    }
    if (cadence && !out.empty()) {   // home: the root nearest the last note
        const int last = out.back().midi;
        out.back().midi = last - degree_midi(t, 0) < degree_midi(t, 7) - last ? degree_midi(t, 0) : degree_midi(t, 7);
    }
    return out;
}

// Mixes the notes of one bar into the loop; `at` is the bar's first step.
struct BarWriter {
    const Track& t;
    Buf& loop;
    long stepSamples;
    double stepSec;
    int bar;
    uint64_t seed;

    void put(const Buf& b, int step, double gain) {
        mix_into(loop, b, (static_cast<long>(bar) * 16 + step) * stepSamples, gain, true);
    }
    void note(const Part& p, double midi, int step, double lenSteps, uint64_t salt) {
        put(play_note(p.inst, midi, lenSteps * stepSec, t.rate, seed + salt), step, p.level);
    }
    void chords(const std::vector<int>& chord) {
        for (const Event& e : events(t.pad.steps))
            for (size_t k = 0; k < chord.size(); ++k) note(t.pad, t.root + 12 * t.pad.octave + chord[k], e.step, e.len, k);
        for (const Event& e : events(t.bass.steps)) {
            const int tone = e.what == 'o' ? chord[0] + 12 : chord[static_cast<size_t>(e.what - '1') % chord.size()];
            note(t.bass, t.root + 12 * t.bass.octave + tone, e.step, e.len * 0.9, 0);
        }
        for (const Event& e : events(t.arp.steps))
            note(t.arp, t.root + 12 * t.arp.octave + chord_tone(chord, e.what - '0'), e.step, e.len * 0.8, 0);
    }
    void melody(const std::vector<MelodyNote>& phrase) {
        for (const MelodyNote& m : phrase)
            if (m.bar == bar % 4) note(t.lead, m.midi, m.step, m.len * 0.95, 0);
    }
    void drums() {
        for (const DrumPart& d : t.drums)
            for (const Event& e : events(d.steps))
                put(play_drum(d.drum, t.rate, seed + e.step * 31 + static_cast<uint64_t>(d.drum)), e.step,
                    d.level * (e.what == 'o' ? 0.5 : 1.0));
    }
};

}  // namespace

// Phrases run A A B A over each sixteen bars; the B phrase ends on the root.
Buf render_track(const Track& t) {
    const long stepSamples = static_cast<long>(t.rate * 60.0 / t.bpm / 4.0 + 0.5);
    Buf loop(static_cast<size_t>(t.bars) * 16 * stepSamples, 0.0f);
    const uint64_t seed = name_seed(t.name);
    std::vector<MelodyNote> phraseA, phraseB;
    if (t.lead.inst != Inst::None) {
        phraseA = compose_phrase(t, seed + 1, false);
        phraseB = compose_phrase(t, seed + 2, true);
    }
    for (int bar = 0; bar < t.bars; ++bar) {
        BarWriter w{t, loop, stepSamples, double(stepSamples) / t.rate, bar, seed + 7919u * static_cast<uint64_t>(bar)};
        w.chords(t.chords[static_cast<size_t>(bar) % t.chords.size()]);
        w.melody((bar / 4) % 4 == 2 ? phraseB : phraseA);
        w.drums();
    }
    if (t.reverbMix > 0.0) reverb(loop, t.rate, t.reverbMix, 1.0, true);
    return loop;
}
