/*
 * Writes a WAV file with the 44-byte header that wav_header builds. open() creates the file, and
 * its call to sync() writes a header for no data. append() checks a whole write before writing the
 * raw samples, and calls sync() whenever the byte count crosses a multiple of syncBytes_. sync()
 * rewrites the header with the current size, seeks back to the end and flushes. fail() keeps the
 * first fault in error_; append() refuses once error_ is set, and close() syncs, closes and
 * reports whether error_ stayed empty.
 */
#include "runtime/wav_write.h"

#include <algorithm>
#include <bit>

// Samples go to the file as they lie in memory: every target is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint16_t TAG_PCM = 1;
constexpr uint16_t TAG_FLOAT = 3;

int sample_bytes(WavSample s) { return s == WavSample::Pcm16 ? 2 : 4; }

void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

}  // namespace

std::array<uint8_t, WAV_HEADER_BYTES> wav_header(WavFormat f, uint32_t dataBytes) {
    std::array<uint8_t, WAV_HEADER_BYTES> h{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    // This is the bytes per frame. For example, stereo float gives a block of 8, and at 48000 Hz
    // the byte rate below is 384000.
    const uint32_t block = static_cast<uint32_t>(f.channels * sample_bytes(f.sample));
    put32(&h[4], 36 + dataBytes);
    put32(&h[16], 16);
    put16(&h[20], f.sample == WavSample::Pcm16 ? TAG_PCM : TAG_FLOAT);
    put16(&h[22], static_cast<uint32_t>(f.channels));
    put32(&h[24], static_cast<uint32_t>(f.rate));
    put32(&h[28], static_cast<uint32_t>(f.rate) * block);
    put16(&h[32], block);
    put16(&h[34], static_cast<uint32_t>(8 * sample_bytes(f.sample)));
    std::copy_n("data", 4, &h[36]);
    put32(&h[40], dataBytes);
    return h;
}

// A larger limit is cut down to WAV_DATA_LIMIT, so the 36 + data RIFF size always fits 32 bits.
WavWriter::WavWriter(uint64_t limit) : limit_(std::min(limit, WAV_DATA_LIMIT)) {}

WavWriter::~WavWriter() { close(); }

// The first fault since open() is the one reported: the later ones follow
// from it.
bool WavWriter::fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
}

bool WavWriter::open(const std::string& path, WavFormat f, uint32_t syncFrames) {
    // Closing first writes the final header of any file still open before the fields are reset for
    // the new one.
    close();
    error_.clear();
    bytes_ = 0;
    if (f.channels < 1 || f.channels > 2 || f.rate < 1) return fail("not a mono or stereo format with a rate");
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return fail("cannot create " + path);
    format_ = f;
    const uint64_t frame = static_cast<uint64_t>(f.channels * sample_bytes(f.sample));
    // The limit is rounded down to whole frames. A limit of 10 with stereo 16-bit frames of 4
    // bytes gives 8, so bytes_ never exceeds frameLimit_ and the subtraction below cannot wrap.
    frameLimit_ = limit_ / frame * frame;
    syncBytes_ = syncFrames * frame;
    return sync();
}

bool WavWriter::write(const int16_t* samples, size_t count) {
    return append(samples, count, WavSample::Pcm16);
}

bool WavWriter::write(const float* samples, size_t count) {
    return append(samples, count, WavSample::Float32);
}

// Checks everything before the first byte goes out, so a refused write
// leaves the file as it was.
bool WavWriter::append(const void* samples, size_t count, WavSample kind) {
    if (!file_) return fail("no file is open");
    if (!error_.empty()) return false;
    if (kind != format_.sample) return fail("samples of another format than the file's");
    if (count % static_cast<size_t>(format_.channels) != 0) return fail("not a whole number of frames");
    const uint64_t n = static_cast<uint64_t>(count) * static_cast<uint64_t>(sample_bytes(kind));
    if (n > frameLimit_ - bytes_) return fail("a WAV file holds at most 4 GiB; the rest is left out");
    if (std::fwrite(samples, 1, n, file_) != n) return fail("the samples could not be written");
    const uint64_t before = bytes_;
    bytes_ += n;
    // A sync happens when a write crosses a boundary. With syncBytes_ 4096, going from 4000 to
    // 4200 bytes crosses one, while 4200 to 4500 does not.
    if (syncBytes_ && before / syncBytes_ != bytes_ / syncBytes_) return sync();
    return true;
}

bool WavWriter::sync() {
    if (!file_) return fail("no file is open");
    // bytes_ is at most frameLimit_, which is no more than WAV_DATA_LIMIT, so the cast loses
    // nothing.
    const auto h = wav_header(format_, static_cast<uint32_t>(bytes_));
    // Seeking back to the end makes the next write append after the samples instead of over them.
    const bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h.data(), 1, h.size(), file_) == h.size() &&
                    std::fseek(file_, 0, SEEK_END) == 0 && std::fflush(file_) == 0;
    return ok || fail("the header could not be written");
}

bool WavWriter::close() {
    // With no file open, this repeats the verdict on the last file, so the destructor's call after
    // an explicit close changes nothing.
    if (!file_) return error_.empty();
    sync();
    if (std::fclose(file_) != 0) fail("the file could not be closed");
    // The handle is dropped even when fclose fails, since a failed close cannot be retried on it.
    file_ = nullptr;
    return error_.empty();
}
