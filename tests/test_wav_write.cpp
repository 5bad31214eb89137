// The WAV writer at its edges: no samples, odd frame counts, mono and stereo,
// 16-bit and float, the header kept up to date as it streams, and the 4 GiB
// limit refused whole without a byte of it written. Every file is read back
// by the game's own decoder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/wav.h"
#include "runtime/wav_write.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class WavWrite : public ::testing::Test {
protected:
    fs::path file = fs::temp_directory_path() / ("skyrend_wav_write_" + std::to_string(::getpid()) + ".wav");
    void TearDown() override { fs::remove(file); }
};

TEST_F(WavWrite, EveryFormatAndSizeDecodesBackToWhatWasWritten) {
    const struct {
        WavFormat format;
        size_t frames;
    } cases[] = {{{1, 22050, WavSample::Pcm16}, 0},   {{1, 22050, WavSample::Pcm16}, 1},
                 {{1, 44100, WavSample::Pcm16}, 4411}, {{2, 48000, WavSample::Pcm16}, 3},
                 {{2, 48000, WavSample::Float32}, 0},  {{2, 48000, WavSample::Float32}, 5},
                 {{1, 1000, WavSample::Float32}, 7}};
    for (const auto& c : cases) {
        const bool is16 = c.format.sample == WavSample::Pcm16;
        SCOPED_TRACE(std::to_string(c.format.channels) + (is16 ? " x 16-bit, " : " x float, ") +
                     std::to_string(c.frames) + " frames");
        const size_t n = c.frames * static_cast<size_t>(c.format.channels);
        std::vector<int16_t> pcm(n);
        std::vector<float> flt(n);
        for (size_t i = 0; i < n; ++i) {
            const int k = static_cast<int>(i);
            pcm[i] = static_cast<int16_t>(k % 2 ? -32768 + k : 32767 - k);  // both ends of the range
            flt[i] = static_cast<float>(k) / 8.0f - 0.5f;
        }
        WavWriter w;
        ASSERT_TRUE(w.open(file.string(), c.format)) << w.error();
        EXPECT_TRUE(is16 ? w.write(pcm.data(), n) : w.write(flt.data(), n)) << w.error();
        ASSERT_TRUE(w.close()) << w.error();
        const std::vector<uint8_t> b = read_all(file);
        const uint32_t block = static_cast<uint32_t>(c.format.channels * (is16 ? 2 : 4));
        const uint32_t data = static_cast<uint32_t>(c.frames) * block;
        ASSERT_EQ(b.size(), 44u + data);
        EXPECT_EQ(le32(b, 4), 36 + data) << "RIFF size";
        EXPECT_EQ(le32(b, 28), static_cast<uint32_t>(c.format.rate) * block) << "bytes a second";
        EXPECT_EQ(le32(b, 40), data) << "data size";
        Samples s;
        const WavError e = wav_decode(b.data(), b.size(), s);
        ASSERT_EQ(e, c.frames ? WavError::None : WavError::Empty) << wav_error_text(e);
        if (!c.frames) continue;
        EXPECT_EQ(s.channels, c.format.channels);
        EXPECT_EQ(s.rate, c.format.rate);
        if (is16) EXPECT_EQ(s.pcm16, pcm);
        else EXPECT_EQ(s.pcmFloat, flt);
    }
}

// Streamed in pieces, the header follows at every sync (every second here).
TEST_F(WavWrite, SyncKeepsTheHeaderUpToDateWhileStreaming) {
    WavWriter w;
    ASSERT_TRUE(w.open(file.string(), {2, 1000, WavSample::Pcm16}, 1000));
    const std::vector<int16_t> tenMs(2 * 10, 5);
    for (int i = 0; i < 150; ++i) ASSERT_TRUE(w.write(tenMs.data(), tenMs.size()));
    EXPECT_EQ(le32(read_all(file), 40), 1000u * 4) << "synced at 1 s, not yet at 1.5 s";
    ASSERT_TRUE(w.close());
    EXPECT_EQ(le32(read_all(file), 40), 1500u * 4);
}

// A limit met exactly is kept; a write past it is refused whole, every later
// one too, and the file stays valid. Stereo stops at the last whole frame.
// The format's own limit is tested by a claim far larger than the buffer
// handed in: it must be refused before a byte is read or written.
TEST_F(WavWrite, WritesPastTheLimitAreRefusedWholeAndTheFileStaysValid) {
    EXPECT_EQ(WAV_DATA_LIMIT, 0xFFFFFFFFull - 36);
    const struct {
        int channels;
        uint64_t limit, kept;
        size_t lastWrite;  // samples
    } cases[] = {{1, 10, 10, 1}, {2, 10, 8, 2}, {2, 12, 12, 2}, {2, WAV_DATA_LIMIT, 8, WAV_DATA_LIMIT / 4 * 2}};
    const std::vector<int16_t> two(2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, limit " + std::to_string(c.limit));
        WavWriter w(c.limit);
        ASSERT_TRUE(w.open(file.string(), {c.channels, 8000, WavSample::Pcm16}));
        while (w.data_bytes() < c.kept) ASSERT_TRUE(w.write(two.data(), static_cast<size_t>(c.channels)));
        EXPECT_FALSE(w.write(two.data(), c.lastWrite));
        EXPECT_NE(w.error().find("4 GiB"), std::string::npos) << w.error();
        EXPECT_FALSE(w.write(two.data(), static_cast<size_t>(c.channels))) << "no gap after a refusal";
        EXPECT_FALSE(w.close()) << "the recording is short: close says so";
        const std::vector<uint8_t> b = read_all(file);
        ASSERT_EQ(b.size(), 44 + c.kept);
        EXPECT_EQ(le32(b, 40), c.kept);
    }
}

TEST_F(WavWrite, RefusesWhatWouldBreakTheFile) {
    const std::vector<int16_t> pcm(3, 1);
    const std::vector<float> flt(2, 0.5f);
    WavWriter w;
    EXPECT_FALSE(w.write(pcm.data(), 2)) << "nothing open";
    EXPECT_FALSE(w.open((fs::temp_directory_path() / "no-such-folder-skyrend" / "x.wav").string(),
                        {1, 8000, WavSample::Pcm16}));
    for (int channels : {0, 3}) EXPECT_FALSE(w.open(file.string(), {channels, 8000, WavSample::Pcm16})) << channels;
    ASSERT_TRUE(w.open(file.string(), {2, 8000, WavSample::Pcm16}));
    EXPECT_FALSE(w.write(pcm.data(), 3)) << "half a frame";
    EXPECT_FALSE(w.close());
    ASSERT_TRUE(w.open(file.string(), {2, 8000, WavSample::Pcm16}));
    EXPECT_TRUE(w.error().empty()) << "a new file starts without the old fault";
    EXPECT_FALSE(w.write(flt.data(), 2)) << "float samples into a 16-bit file";
    EXPECT_FALSE(w.close());
    EXPECT_EQ(fs::file_size(file), 44u);
}

}  // namespace
