// The music: instruments and a step sequencer. A track is a few sections of
// chords with a bass line, an arpeggio, drums and a melody, written as
// 16-step patterns per bar and mixed in stereo. Every note is mixed into the loop modulo its
// length, so a note that rings past the end sounds again at the start and
// the loop has no seam.
#pragma once

#include <vector>

#include "dsp.h"

enum class Inst { None, PadWarm, PadSoft, Strings, Brass, Pluck, Bell, BassSaw, BassSine, LeadSquare, LeadSine };

// One note of `inst`, `len` seconds held (the release rings on after it).
Buf play_note(Inst inst, double midi, double len, int rate, uint64_t seed);

enum class Drum { Kick, Snare, HatClosed, HatOpen, Tom, Clap, Shaker };
Buf play_drum(Drum d, int rate, uint64_t seed);

struct Part {
    Inst inst = Inst::None;
    const char* steps = "";   // 16 per bar, see sequencer.cpp
    double level = 0.0;
    int octave = 0;           // added to the part's usual register, in octaves
};

struct DrumPart {
    Drum drum;
    const char* steps;        // 16 per bar: 'x' full, 'o' soft, '.' rest
    double level;
};

// A stretch of the loop: its bars' chords and who plays in it.
struct Section {
    const char* chords;   // one chord symbol a bar, e.g. "Am F C/E G7"
    const char* parts;    // p pad, b bass, a arpeggio, l lead, 0..9 the drum parts by index;
                          // '+' or '-' after p, b, a or l: that player an octave up or down
};

struct Track {
    const char* name;
    int rate;
    double bpm;
    int root;                   // MIDI note of the key's tonic, for the melody
    std::vector<int> scale;     // semitones of the mode, for the melody
    std::vector<Section> sections;
    Part pad, bass, arp, lead;
    std::vector<DrumPart> drums;
    double reverbMix;
};

// The loop as interleaved stereo frames.
Buf render_track(const Track& t);
