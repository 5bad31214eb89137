// WAV files written by other tools: Debian's alsa-utils sounds and files that
// sox writes in every accepted format. Each must load, and its samples must
// be the ones sox itself reads from the file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/wav.h"
#include "support/data_tree.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as binary; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's `command -v` returns status 0 only when sox is found on the PATH.
bool have_sox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// stderr is discarded, and system()'s status is returned, 0 on success.
int run(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()); }

// What sox reads from the file, as interleaved floats.
std::vector<float> sox_samples(const fs::path& wav, const fs::path& scratch) {
    // sox writes raw 32-bit floats, which are then copied into floats with memcpy in the host's
    // byte layout.
    fs::path raw = scratch / "decoded.f32";
    // EXPECT rather than ASSERT is used because gtest's ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_EQ(run("sox '" + wav.string() + "' -t raw -e floating-point -b 32 '" + raw.string() + "'"), 0);
    std::vector<uint8_t> bytes = read_all(raw);
    // Any trailing bytes short of a whole float are dropped by the division.
    std::vector<float> v(bytes.size() / 4);
    std::memcpy(v.data(), bytes.data(), v.size() * 4);
    return v;
}

// The same conversion as the format tests: floats are kept, and 16-bit samples are divided by
// 32768.
std::vector<float> ours(const Samples& s) {
    if (s.is_float()) return s.pcmFloat;
    std::vector<float> v(s.pcm16.size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = s.pcm16[i] / 32768.0f;
    return v;
}

void expect_same_as_sox(const fs::path& wav, const fs::path& scratch, int channels, int rate) {
    std::vector<uint8_t> bytes = read_all(wav);
    Samples s;
    WavError e = wav_decode(bytes.data(), bytes.size(), s);
    ASSERT_EQ(e, WavError::None) << wav << ": " << wav_error_text(e);
    EXPECT_EQ(s.channels, channels) << wav;
    EXPECT_EQ(s.rate, rate) << wav;
    std::vector<float> want = sox_samples(wav, scratch);
    std::vector<float> got = ours(s);
    ASSERT_EQ(got.size(), want.size()) << wav;
    // Finds the sample with the largest difference from sox, so a single check reports the worst
    // one.
    size_t worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (std::fabs(got[i] - want[i]) > std::fabs(got[worst] - want[worst])) worst = i;
    // sox's own float conversion of 8- and 16-bit differs from ours by rounding only.
    EXPECT_NEAR(got[worst], want[worst], 1e-4) << wav << " sample " << worst;
}

class Corpus : public ::testing::Test {
protected:
    // Members are initialized in declaration order, so scratch exists before dir takes its root.
    fixture::DataTree scratch{"wav-corpus"};
    const fs::path dir = scratch.root();
};

TEST_F(Corpus, AlsaUtilsSoundsLoad) {
    fs::path alsa = "/usr/share/sounds/alsa";
    if (!fs::exists(alsa) || !have_sox()) GTEST_SKIP() << "alsa-utils sounds or sox not installed";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(alsa)) {
        if (entry.path().extension() != ".wav") continue;
        // Every .wav in the directory is expected to be mono at 48000.
        expect_same_as_sox(entry.path(), dir, 1, 48000);
        ++seen;
    }
    // A directory with no .wav file fails rather than passing silently.
    EXPECT_GT(seen, 0);
}

TEST_F(Corpus, SoxFilesInEveryAcceptedFormatLoad) {
    if (!have_sox()) GTEST_SKIP() << "sox not installed";
    struct Row { const char* name; const char* options; int channels; int rate; };
    const Row rows[] = {
        {"u8_mono", "-e unsigned-integer -b 8 -c 1 -r 11025", 1, 11025},
        {"s16_mono", "-e signed-integer -b 16 -c 1 -r 44100", 1, 44100},
        {"s16_stereo", "-e signed-integer -b 16 -c 2 -r 22050", 2, 22050},
        {"s24_mono", "-e signed-integer -b 24 -c 1 -r 48000", 1, 48000},
        {"s24_stereo", "-e signed-integer -b 24 -c 2 -r 96000", 2, 96000},
        {"s32_mono", "-e signed-integer -b 32 -c 1 -r 8000", 1, 8000},
        {"f32_mono", "-e floating-point -b 32 -c 1 -r 44100", 1, 44100},
        {"f32_stereo", "-e floating-point -b 32 -c 2 -r 192000", 2, 192000},
        {"u8_slow", "-e unsigned-integer -b 8 -c 1 -r 1000", 1, 1000},
    };
    for (const Row& r : rows) {
        // Each row generates 0.0517 s of two sine tones 1 dB down; mono rows mix the two into one
        // channel with remix.
        fs::path wav = dir / (std::string(r.name) + ".wav");
        std::string cmd = std::string("sox -n ") + r.options + " '" + wav.string() +
                          "' synth 0.0517 sine 440 sine 1203 remix - gain -1";
        // Stereo rows keep each tone on its own channel.
        if (r.channels == 2) cmd = std::string("sox -n ") + r.options + " '" + wav.string() + "' synth 0.0517 sine 440 sine 1203 gain -1";
        // If sox fails to write the file, the test stops there.
        ASSERT_EQ(run(cmd), 0) << cmd;
        expect_same_as_sox(wav, dir, r.channels, r.rate);
    }
}

}  // namespace
