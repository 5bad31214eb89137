/*
 * Converts the float samples to 16-bit PCM, writes them under path plus ".tmp", then renames that
 * file to path.
 */
#include "wav_writer.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "runtime/wav_write.h"

static int16_t to_pcm(float v) {
    // The clamp is symmetric, so -1.0 maps to -32767 and anything past ±1 clips; 0.5 gives
    // 16383.5, which rounds to 16384.
    double x = std::nearbyint(static_cast<double>(v) * 32767.0);
    if (x > 32767.0) x = 32767.0;
    if (x < -32767.0) x = -32767.0;
    return static_cast<int16_t>(x);
}

bool write_wav(const std::string& path, const Sound& s) {
    std::vector<int16_t> pcm(s.data.size());
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = to_pcm(s.data[i]);

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    WavWriter out;
    bool ok = out.open(tmp, {s.channels, s.rate, WavSample::Pcm16});
    ok = ok && out.write(pcm.data(), pcm.size());
    // close runs even after a failed write, and the rename happens only if everything succeeded.
    if (!out.close() || !ok) return false;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}
