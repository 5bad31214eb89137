// The form of a music loop, heard from its audio alone: where its bars fall
// and how many of them carry a harmony of their own. The loop is whole bars
// long and plays over and over, so it is taken as circular.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

using Chroma = std::array<double, 12>;  // energy per pitch class, C first

struct MusicForm {
    int bars = 0;            // bars in the loop
    double barSeconds = 0;
    int distinctBars = 0;    // bars whose harmony no earlier bar had
};

// `x` mono at `rate`, one whole loop.
MusicForm music_form(const std::vector<float>& x, int rate);

// Pitch-class energy of [from, to) frames of x (blocks of 8192, 110..4000 Hz).
Chroma chroma(const std::vector<float>& x, int rate, size_t from, size_t to);
// Cosine similarity of two chroma (0 when either is silent).
double similarity(const Chroma& a, const Chroma& b);
