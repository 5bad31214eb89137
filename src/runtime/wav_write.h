// RIFF WAV writing: the canonical 44-byte header ("fmt " of 16 bytes at 12,
// "data" at 36) and interleaved samples streamed after it. The sizes are
// written as placeholders and patched at sync() and close(), so a writer that
// syncs as it goes leaves a file that plays up to the last sync even when the
// program is killed.
//
// The RIFF sizes are 32-bit: a write that would take the data past
// WAV_DATA_LIMIT bytes is refused whole, before a byte of it is written, and
// the file stays a valid one holding what came before.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

enum class WavSample { Pcm16, Float32 };

struct WavFormat {
    int channels;
    int rate;
    WavSample sample;
};

// The most data bytes a canonical file can say it holds: its RIFF size,
// 36 + data, is a 32-bit count. A writer stops at the last whole frame below.
constexpr uint64_t WAV_DATA_LIMIT = 0xFFFFFFFFull - 36;

constexpr size_t WAV_HEADER_BYTES = 44;
std::array<uint8_t, WAV_HEADER_BYTES> wav_header(WavFormat f, uint32_t dataBytes);

class WavWriter {
public:
    // `limit`: the data bytes a file may reach (at most WAV_DATA_LIMIT).
    explicit WavWriter(uint64_t limit = WAV_DATA_LIMIT);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates `path` with a header for no data. `syncFrames` > 0: the header
    // is brought up to date and the file flushed every that many frames.
    bool open(const std::string& path, WavFormat f, uint32_t syncFrames = 0);
    // Whole frames of interleaved samples in the opened sample format. After
    // a write is refused or fails, every later one is refused too: the file
    // never holds a gap.
    bool write(const int16_t* samples, size_t count);
    bool write(const float* samples, size_t count);
    bool sync();   // the sizes patched in, the buffered bytes flushed
    bool close();  // sync and close; false if anything since open() failed

    bool is_open() const { return file_ != nullptr; }
    uint64_t data_bytes() const { return bytes_; }
    const std::string& error() const { return error_; }  // the first fault since open()

private:
    bool append(const void* samples, size_t count, WavSample kind);
    bool fail(const std::string& why);

    std::FILE* file_ = nullptr;
    WavFormat format_{};
    uint64_t limit_;
    uint64_t frameLimit_ = 0;
    uint64_t bytes_ = 0;
    uint64_t syncBytes_ = 0;
    std::string error_;
};
