// The music: instruments and a step sequencer. A track is a few bars of
// chords with a bass line, an arpeggio, drums and a melody phrase, written
// as 16-step patterns per bar. Every note is mixed into the loop modulo its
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
    const char* steps = "";   // 16 per bar, see music.cpp
    double level = 0.0;
    int octave = 0;           // added to the note, in octaves
};

struct DrumPart {
    Drum drum;
    const char* steps;        // 16 per bar: 'x' full, 'o' soft, '.' rest
    double level;
};

struct Track {
    const char* name;
    int rate;
    double bpm;
    int bars;
    int root;                              // MIDI note of the key's root
    std::vector<std::vector<int>> chords;  // per bar (cycled): semitones above the root
    std::vector<int> scale;                // semitones of the mode, for the melody
    Part pad, bass, arp, lead;
    std::vector<DrumPart> drums;
    double reverbMix;
};

Buf render_track(const Track& t);
