// The step sequencer. Patterns hold 16 steps per bar:
//   pad   'x' the bar's chord starts, '-' holds, '.' rests
//   bass  '1' the chord's bass note, '2'..'4' its third, fifth, seventh,
//         'o' the bass note an octave up
//   arp   '0'..'7' the chord's tones counted upwards through the octaves
//   lead  'x' a melody note starts (its pitch is composed below)
// and in every one '-' holds the note before it and '.' is a rest.
//
// A section names its players (see Section); a melodic player's letter may
// be followed by '+' or '-' to move it an octave up or down in that section,
// so a breakdown can lift the pad around the lead, or a full section take the
// arpeggio an octave higher, with the same patterns.
//
// The loop is stereo: the pad's tones and the arpeggio's notes alternate
// sides, the lead answers itself with an echo on the other side, the hats
// and shakers stand apart from the kick and the bass in the middle, and the
// two sides ring in rooms of slightly different sizes.
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "chords.h"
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

// A pitch class placed at or above `low`, within the octave.
int place(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

// The chord's tones voiced upwards from `low`; the k-th counts on through the octaves.
int chord_tone(const Chord& c, int low, int k) {
    std::vector<int> v;
    for (int pc : c.tones) v.push_back(place(pc, low));
    std::sort(v.begin(), v.end());
    const int n = static_cast<int>(v.size());
    return v[static_cast<size_t>(k % n)] + 12 * (k / n);
}

struct MelodyNote {
    int bar, step, len, midi;
};

bool in_chord(const Chord& c, int midi) {
    for (int pc : c.tones)
        if (((midi - pc) % 12 + 12) % 12 == 0) return true;
    return false;
}

int degree_midi(const Track& t, int deg) {
    const int n = static_cast<int>(t.scale.size());
    const int oct = (deg >= 0 ? deg / n : -((-deg + n - 1) / n));
    return t.root + 12 * t.lead.octave + t.scale[static_cast<size_t>(deg - oct * n)] + 12 * oct;
}

// A four-bar phrase over `chords`: chord tones on the strong steps, mostly
// stepwise motion between them; `cadence` ends it on the key's root.
std::vector<MelodyNote> compose_phrase(const Track& t, const Chord* chords, uint64_t seed, bool cadence) {
    Rng rng(seed);
    std::vector<MelodyNote> out;
    int deg = 4;
    const std::vector<Event> rhythm = events(t.lead.steps);
    for (int bar = 0; bar < 4; ++bar) {
        for (const Event& e : rhythm) {
            if (e.step % 8 == 0) {
                int best = deg, tries = 0;
                for (int d = deg - 3; d <= deg + 3; ++d)
                    if (in_chord(chords[bar], degree_midi(t, d)) && rng.below(++tries) == 0) best = d;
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

// Usual registers: the bass from E2, the chords from middle C.
constexpr int BASS_LOW = 40, CHORD_LOW = 60;

double drum_pan(Drum d) {
    switch (d) {
        case Drum::HatClosed: return 0.7;
        case Drum::HatOpen: return -0.7;
        case Drum::Shaker: return 0.8;
        case Drum::Tom: return -0.3;
        case Drum::Clap: return -0.5;
        case Drum::Snare: return 0.1;
        case Drum::Kick: break;
    }
    return 0.0;
}

// Notes and drum hits recur all through a track: each is made once. Its
// seed comes from what it is, not from where it falls, so a repeat is the
// same sound and the cache changes no sample.
class NoteCache {
public:
    NoteCache(const Track& t, uint64_t seed) : t_(t), seed_(seed) {}
    const Buf& note(Inst inst, int midi, long samples, uint64_t salt) {
        const Key k{static_cast<int>(inst), midi, samples, salt};
        auto it = made_.find(k);
        if (it != made_.end()) return it->second;
        const uint64_t seed = seed_ + 7919u * static_cast<uint64_t>(midi) + salt;
        return made_[k] = play_note(inst, midi, double(samples) / t_.rate, t_.rate, seed);
    }
    const Buf& drum(Drum d, int step) {
        const Key k{-1 - static_cast<int>(d), step, 0, 0};
        auto it = made_.find(k);
        if (it != made_.end()) return it->second;
        return made_[k] = play_drum(d, t_.rate, seed_ + static_cast<uint64_t>(step) * 31 + static_cast<uint64_t>(d));
    }

private:
    using Key = std::tuple<int, int, long, uint64_t>;
    const Track& t_;
    uint64_t seed_;
    std::map<Key, Buf> made_;
};

// Mixes the notes of one bar into the stereo loop.
struct BarWriter {
    const Track& t;
    NoteCache& cache;
    Buf& left;
    Buf& right;
    long stepSamples;
    int bar;

    // Equal-power pan: -1 left .. 1 right.
    void put(const Buf& b, long step, double gain, double pan) {
        const long at = (static_cast<long>(bar) * 16 + step) * stepSamples;
        const double a = (pan + 1.0) * 0.125;   // quarter cycle across
        mix_into(left, b, at, gain * dm::cos_cycles(a), true);
        mix_into(right, b, at, gain * dm::sin_cycles(a), true);
    }
    void note(const Part& p, int midi, int step, double lenSteps, uint64_t salt, double pan) {
        put(cache.note(p.inst, midi, static_cast<long>(lenSteps * stepSamples), salt), step, p.level, pan);
    }
    void pad(const Chord& c, int shift) {
        const int low = CHORD_LOW + 12 * (t.pad.octave + shift);
        for (const Event& e : events(t.pad.steps))
            for (size_t k = 0; k < c.tones.size(); ++k)
                note(t.pad, chord_tone(c, low, static_cast<int>(k)), e.step, e.len, k, k % 2 ? 0.85 : -0.85);
    }
    void bass(const Chord& c, int shift) {
        const int low = BASS_LOW + 12 * (t.bass.octave + shift);
        for (const Event& e : events(t.bass.steps)) {
            int midi = place(c.bass, low);
            if (e.what == 'o') midi += 12;
            else if (e.what > '1') midi = place(c.tones[static_cast<size_t>(e.what - '1') % c.tones.size()], low);
            note(t.bass, midi, e.step, e.len * 0.9, 0, 0.0);
        }
    }
    void arp(const Chord& c, int shift) {
        const int low = CHORD_LOW + 12 * (t.arp.octave + shift);
        int k = 0;
        for (const Event& e : events(t.arp.steps))
            note(t.arp, chord_tone(c, low, e.what - '0'), e.step, e.len * 0.8, 0, ++k % 2 ? 0.85 : -0.85);
    }
    void melody(const std::vector<MelodyNote>& phrase, int barInPhrase, int shift) {
        const long echo = 3;   // steps
        for (const MelodyNote& m : phrase) {
            if (m.bar != barInPhrase) continue;
            const Buf& b =
                cache.note(t.lead.inst, m.midi + 12 * shift, static_cast<long>(m.len * 0.95 * stepSamples), 0);
            put(b, m.step, t.lead.level, 0.35);
            put(b, m.step + echo, t.lead.level * 0.5, -0.9);
        }
    }
    void drums(const char* parts) {
        for (size_t k = 0; k < t.drums.size(); ++k) {
            if (!std::strchr(parts, static_cast<char>('0' + k))) continue;
            const DrumPart& d = t.drums[k];
            for (const Event& e : events(d.steps))
                put(cache.drum(d.drum, e.step), e.step, d.level * (e.what == 'o' ? 0.5 : 1.0), drum_pan(d.drum));
        }
    }
};

bool plays(const Section& s, char who) { return std::strchr(s.parts, who) != nullptr; }

// The octaves a player is moved by in a section: the '+' or '-' after its letter.
int shift_of(const Section& s, char who) {
    const char* at = std::strchr(s.parts, who);
    if (!at) return 0;
    return at[1] == '+' ? 1 : at[1] == '-' ? -1 : 0;
}

long step_samples(const Track& t) { return static_cast<long>(t.rate * 60.0 / t.bpm / 4.0 + 0.5); }

void render_section(const Track& t, NoteCache& cache, const Section& sec, int index, int firstBar, Buf& left,
                    Buf& right) {
    const std::vector<Chord> chords = parse_bars(sec.chords);
    const uint64_t seed = name_seed(t.name);
    std::vector<MelodyNote> phrase;
    for (size_t b = 0; b < chords.size(); ++b) {
        BarWriter w{t, cache, left, right, step_samples(t), firstBar + static_cast<int>(b)};
        const Chord& c = chords[b];
        if (plays(sec, 'p')) w.pad(c, shift_of(sec, 'p'));
        if (plays(sec, 'b')) w.bass(c, shift_of(sec, 'b'));
        if (plays(sec, 'a')) w.arp(c, shift_of(sec, 'a'));
        if (plays(sec, 'l') && t.lead.inst != Inst::None) {
            // A phrase every four bars (two that alternate, the section's last
            // one coming home); a section's bars beyond its last four-bar
            // group have no melody.
            if (b % 4 == 0) {
                const bool last = b + 8 > chords.size();
                const uint64_t which = last ? 2 : (b / 4) % 2;
                phrase.clear();
                if (b + 4 <= chords.size())
                    phrase = compose_phrase(t, &chords[b], seed + 101u * static_cast<uint64_t>(index) + which, last);
            }
            w.melody(phrase, static_cast<int>(b % 4), shift_of(sec, 'l'));
        }
        w.drums(sec.parts);
    }
}

int count_bars(const Track& t) {
    int bars = 0;
    for (const Section& s : t.sections) bars += static_cast<int>(parse_bars(s.chords).size());
    return bars;
}

// The master's tone: nothing under 110 Hz (small speakers only buzz with
// it), and the presence above 2 kHz lifted. Run over the loop twice, like
// the reverb, so the filters start the kept pass as a repeat would.
void brighten(Buf& b, int rate) {
    Biquad low = highpass(110.0, 0.7, rate), presence = highpass(2000.0, 0.7, rate);
    Buf out(b.size());
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < b.size(); ++i) {
            const double x = low.run(b[i]);
            out[i] = static_cast<float>(x + 1.2 * presence.run(x));
        }
    b.swap(out);
}

}  // namespace

Buf render_track(const Track& t) {
    const size_t frames = static_cast<size_t>(count_bars(t)) * 16 * static_cast<size_t>(step_samples(t));
    Buf left(frames, 0.0f), right(frames, 0.0f);
    NoteCache cache(t, name_seed(t.name));
    int bar = 0;
    for (size_t i = 0; i < t.sections.size(); ++i) {
        render_section(t, cache, t.sections[i], static_cast<int>(i), bar, left, right);
        bar += static_cast<int>(parse_bars(t.sections[i].chords).size());
    }
    if (t.reverbMix > 0.0) {
        reverb(left, t.rate, t.reverbMix, 1.0, true);
        reverb(right, t.rate, t.reverbMix, 1.11, true);
    }
    brighten(left, t.rate);
    brighten(right, t.rate);
    Buf out(2 * frames);
    for (size_t i = 0; i < frames; ++i) out[2 * i] = left[i], out[2 * i + 1] = right[i];
    return out;
}
