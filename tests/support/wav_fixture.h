// WAV files for tests: 16-bit PCM, the whole file as bytes or written to disk,
// with the few sample shapes the tests ask for.
#pragma once

#include <cmath>
#include <numbers>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/wav_write.h"

namespace fixture {

// A canonical 44-byte header, then the interleaved samples.
inline std::string wavBytes(const std::vector<int16_t>& samples, int rate = 22050, int channels = 1) {
    const auto header = wav_header({channels, rate, WavSample::Pcm16}, static_cast<uint32_t>(samples.size() * 2));
    std::string b(header.begin(), header.end());
    b.append(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    return b;
}

// Writes `bytes` to `file`, making its folders.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline void writeWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int rate = 22050,
                     int channels = 1) {
    writeFile(file, wavBytes(samples, rate, channels));
}

// A quiet square wave (period 40 frames): sound that is plainly there.
inline std::vector<int16_t> square(int frames) {
    std::vector<int16_t> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = (i / 20) % 2 ? 1000 : -1000;
    return v;
}

// A rising saw tooth (period 50 frames).
inline std::vector<int16_t> saw(int frames) {
    std::vector<int16_t> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = static_cast<int16_t>((i % 50) * 400);
    return v;
}

inline std::vector<int16_t> sine(int frames, double hz, int rate, double amplitude = 30000) {
    std::vector<int16_t> v(frames);
    for (int k = 0; k < frames; ++k) v[k] = static_cast<int16_t>(amplitude * std::sin(2 * std::numbers::pi * hz * k / rate));
    return v;
}

}  // namespace fixture
