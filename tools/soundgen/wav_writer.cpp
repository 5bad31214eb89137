#include "wav_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

static void put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
static void put16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}
static void tag(std::vector<uint8_t>& o, const char* t) { o.insert(o.end(), t, t + 4); }

static int16_t to_pcm(float v) {
    double x = std::nearbyint(static_cast<double>(v) * 32767.0);
    if (x > 32767.0) x = 32767.0;
    if (x < -32767.0) x = -32767.0;
    return static_cast<int16_t>(x);
}

bool write_wav(const std::string& path, const Sound& s) {
    const uint32_t dataBytes = static_cast<uint32_t>(s.data.size() * 2);
    std::vector<uint8_t> o;
    o.reserve(44 + dataBytes);
    tag(o, "RIFF");
    put32(o, 36 + dataBytes);
    tag(o, "WAVE");
    tag(o, "fmt ");
    put32(o, 16);
    put16(o, 1);                                   // PCM
    put16(o, static_cast<uint16_t>(s.channels));
    put32(o, static_cast<uint32_t>(s.rate));
    put32(o, static_cast<uint32_t>(s.rate * s.channels * 2));
    put16(o, static_cast<uint16_t>(s.channels * 2));
    put16(o, 16);
    tag(o, "data");
    put32(o, dataBytes);
    for (float v : s.data) put16(o, static_cast<uint16_t>(to_pcm(v)));

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(o.data(), 1, o.size(), f) == o.size();
    if (std::fclose(f) != 0 || !ok) return false;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}
