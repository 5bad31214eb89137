// Decoded sample data: what the loader makes and the mixer plays. Immutable
// once built, and shared by every sound loaded from the same file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Samples {
    int channels = 0;        // 1 or 2, interleaved
    int rate = 0;            // the file's frames per second
    int64_t frames = 0;      // frames held
    // 8- and 16-bit files are kept as 16-bit integers (half the memory of
    // floats); wider and float files as floats in -1..1. Exactly one is used.
    std::vector<int16_t> pcm16;
    std::vector<float> pcmFloat;

    bool is_float() const { return !pcmFloat.empty(); }
    size_t bytes() const { return pcm16.size() * sizeof(int16_t) + pcmFloat.size() * sizeof(float); }
};
