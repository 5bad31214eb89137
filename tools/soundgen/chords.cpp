/*
 * Turns chord symbols into a bass pitch class and the chord's pitch classes from the root up.
 * note_class reads a letter and its accidentals, parse_chord matches a quality name and then an
 * optional slash bass, and parse_bars splits the text on whitespace. Any character left over, or a
 * symbol that does not start with a note, ends the program with code 2.
 */
#include "chords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// Semitones above C of a note name with its accidentals; advances `s`.
int note_class(const char*& s) {
    // Indexed by the letter minus 'A'. Each '#' adds a semitone and each 'b' takes one away, and
    // the result wraps into 0..11: "Cb" gives 0-1 → 11 and "B#" gives 12 → 0.
    static const int natural[7] = {9, 11, 0, 2, 4, 5, 7};   // A..G
    if (*s < 'A' || *s > 'G') return -1;
    int pc = natural[*s++ - 'A'];
    for (; *s == 'b' || *s == '#'; ++s) pc += *s == '#' ? 1 : -1;
    return (pc % 12 + 12) % 12;
}

struct Quality {
    const char* name;
    std::vector<int> steps;   // semitones above the root
};
// Longest names first: "m7b5" must not be read as "m".
const Quality QUALITIES[] = {
    {"m7b5", {0, 3, 6, 10}}, {"maj7", {0, 4, 7, 11}}, {"sus4", {0, 5, 7}}, {"sus2", {0, 2, 7}},
    {"dim", {0, 3, 6}},      {"m7", {0, 3, 7, 10}},   {"m6", {0, 3, 7, 9}}, {"7", {0, 4, 7, 10}},
    {"6", {0, 4, 7, 9}},     {"m", {0, 3, 7}},        {"", {0, 4, 7}},
};

[[noreturn]] void bad(const std::string& sym) {
    std::fprintf(stderr, "soundgen: unknown chord symbol \"%s\"\n", sym.c_str());
    std::exit(2);
}

Chord parse_chord(const std::string& sym) {
    const char* s = sym.c_str();
    const int root = note_class(s);
    if (root < 0) bad(sym);
    const Quality* q = nullptr;
    for (const Quality& k : QUALITIES)
        if (std::strncmp(s, k.name, std::strlen(k.name)) == 0) { q = &k; break; }
    s += std::strlen(q->name);
    // The bass starts as the root and changes only after a '/'.
    Chord c{root, {}};
    for (int st : q->steps) c.tones.push_back((root + st) % 12);
    if (*s == '/') {
        ++s;
        c.bass = note_class(s);
        if (c.bass < 0) bad(sym);
    }
    if (*s != '\0') bad(sym);
    return c;
}

}  // namespace

std::vector<Chord> parse_bars(const std::string& bars) {
    std::vector<Chord> out;
    std::istringstream in(bars);
    std::string sym;
    while (in >> sym) out.push_back(parse_chord(sym));
    return out;
}
