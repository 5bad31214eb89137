// Chord symbols as a musician writes them ("Am", "F#m7b5", "C/E", "Bbmaj7",
// "Gsus4", "Fm6", "Ddim"), one per bar, turned into pitch classes.
#pragma once

#include <string>
#include <vector>

struct Chord {
    int bass;                 // pitch class of the lowest note: the root, or the note after '/'
    std::vector<int> tones;   // pitch classes from the root up: root, third, fifth, ...
    bool operator<(const Chord& o) const { return bass != o.bass ? bass < o.bass : tones < o.tones; }
    bool operator==(const Chord& o) const { return bass == o.bass && tones == o.tones; }
};

// One chord a bar from a space-separated list. An unknown symbol is a
// mistake in the score: it is reported and the program stops.
std::vector<Chord> parse_bars(const std::string& bars);
