/*
 * Decodes a WAV file held whole in memory into 16-bit or float samples. wav_decode checks the
 * "RIFF" and "fmt " headers at fixed offsets and hands the fmt body to read_format, which uses
 * effective_tag to see through WAVE_FORMAT_EXTENSIBLE and then checks channels, rate, sample size
 * and block align. find_data walks the chunks after the fmt body to the first "data" chunk, and
 * convert fills out: 8- and 16-bit samples go to pcm16, while 24- and 32-bit integer and 32-bit
 * float samples go to pcmFloat. Each offset is compared with the size before its bytes are read.
 */
#include "runtime/wav.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint16_t TAG_PCM = 1;
constexpr uint16_t TAG_FLOAT = 3;
constexpr uint16_t TAG_EXTENSIBLE = 0xFFFE;
// The tail every KSDATAFORMAT_SUBTYPE GUID of a plain format tag shares.
constexpr uint8_t GUID_TAIL[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// Anything louder than this in a float file is a broken file, not music.
constexpr float FLOAT_LIMIT = 32.0f;

// Both helpers build the value from single bytes, least significant first, so the result does not
// depend on the host's byte order.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The fields as the fmt body gives them; read_format fills them all before it checks any of them.
struct Format {
    uint16_t tag;
    int channels;
    uint32_t rate;
    int bits;
    int blockAlign;
};

// The real format tag, looking inside WAVE_FORMAT_EXTENSIBLE.
WavError effective_tag(const uint8_t* fmt, uint64_t size, uint16_t& tag) {
    tag = u16(fmt);
    if (tag != TAG_EXTENSIBLE) return WavError::None;
    // cbSize (2) + valid bits (2) + channel mask (4) + sub-format GUID (16).
    if (size < 40 || u16(fmt + 16) < 22) return WavError::UnsupportedFormat;
    const uint8_t* guid = fmt + 24;
    // The GUID starts at body offset 24. Its first two bytes carry the plain format tag, so only
    // bytes 2 to 15 are compared with GUID_TAIL.
    if (std::memcmp(guid + 2, GUID_TAIL, sizeof GUID_TAIL) != 0) return WavError::UnsupportedFormat;
    uint16_t validBits = u16(fmt + 18);
    // A 24-bit container with 20 valid bits passes and is decoded as 24-bit. More valid bits than
    // the container holds is refused.
    if (validBits > u16(fmt + 14)) return WavError::UnsupportedFormat;
    tag = u16(guid);
    return WavError::None;
}

WavError read_format(const uint8_t* fmt, uint64_t size, Format& f) {
    if (size < 16) return WavError::FmtTooShort;
    WavError e = effective_tag(fmt, size, f.tag);
    if (e != WavError::None) return e;
    f.channels = u16(fmt + 2);
    f.rate = u32(fmt + 4);
    f.blockAlign = u16(fmt + 12);
    f.bits = u16(fmt + 14);
    if (f.tag != TAG_PCM && f.tag != TAG_FLOAT) return WavError::UnsupportedFormat;
    if (f.channels < 1 || f.channels > 2) return WavError::BadChannels;
    if (f.rate < 1000 || f.rate > 200000) return WavError::BadRate;
    bool pcmBits = f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32;
    // PCM may be 8, 16, 24 or 32 bits, and float only 32. A float file of 64 bits gives BadBits.
    if (f.tag == TAG_PCM ? !pcmBits : f.bits != 32) return WavError::BadBits;
    // For example, stereo 16-bit needs 2 * 16 / 8 = 4, and mono 24-bit needs 3.
    if (f.blockAlign != f.channels * f.bits / 8) return WavError::BadBlockAlign;
    return WavError::None;
}

// The first "data" chunk at or after `at`: its body offset and the bytes of it
// inside the file. Every step moves forward by at least 8 bytes.
bool find_data(const uint8_t* bytes, uint64_t size, uint64_t at, uint64_t& body, uint64_t& length) {
    // The loop runs while a whole 8-byte chunk header (id and size) lies inside the file.
    while (at + 8 <= size) {
        uint64_t chunk = u32(bytes + at + 4);
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            body = at + 8;
            // The length is clamped to the bytes present. A chunk that says 1000 bytes with only
            // 600 left after its header gives 600.
            length = chunk < size - body ? chunk : size - body;
            return true;
        }
        // Odd-sized chunks carry one pad byte. A chunk of 7 bytes moves at by 8 + 7 + 1 = 16.
        at += 8 + chunk + (chunk & 1);
    }
    return false;
}

float int_sample(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 3: {
        // The three bytes fill the top 24 bits, so the arithmetic shift right by 8 sign-extends
        // them. For example, FF FF FF gives -256 >> 8 = -1, and 1/8388608 (2^23) scales the result
        // to -1 up to just under 1.
        int32_t v = static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
                                         static_cast<uint32_t>(p[2]) << 24);
        return static_cast<float>(v >> 8) * (1.0f / 8388608.0f);
    }
    // Only reached with 4 bytes, since 24 and 32 are the sizes above 16 bits that read_format lets
    // through. Scaling by 2^31 maps the range to -1 up to just under 1.
    default: return static_cast<float>(static_cast<int32_t>(u32(p))) * (1.0f / 2147483648.0f);
    }
}

float float_sample(const uint8_t* p) {
    uint32_t bits = u32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    // NaN and the infinities become silence, and finite values are clamped to plus or minus
    // FLOAT_LIMIT.
    if (!std::isfinite(v)) return 0.0f;
    return v > FLOAT_LIMIT ? FLOAT_LIMIT : (v < -FLOAT_LIMIT ? -FLOAT_LIMIT : v);
}

void convert(const Format& f, const uint8_t* data, uint64_t frames, Samples& out) {
    // n counts samples, not frames. The data holds frames * blockAlign bytes, which is n * bytes,
    // so every read stays inside the clamped data length.
    size_t n = static_cast<size_t>(frames) * static_cast<size_t>(f.channels);
    int bytes = f.bits / 8;
    if (bytes <= 2) {
        out.pcm16.resize(n);
        for (size_t i = 0; i < n; ++i)
            out.pcm16[i] = bytes == 1 ? static_cast<int16_t>((data[i] - 128) * 256)
                                      : static_cast<int16_t>(u16(data + 2 * i));
        return;
    }
    out.pcmFloat.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = data + i * static_cast<size_t>(bytes);
        out.pcmFloat[i] = f.tag == TAG_FLOAT ? float_sample(p) : int_sample(p, bytes);
    }
}

}  // namespace

const char* wav_error_text(WavError e) {
    switch (e) {
    case WavError::None: return "ok";
    case WavError::TooShort: return "shorter than a RIFF header";
    case WavError::NotRiff: return "not a RIFF file";
    case WavError::NoFmt: return "no \"fmt \" chunk at offset 12";
    case WavError::FmtTooShort: return "the \"fmt \" chunk is too short";
    case WavError::UnsupportedFormat: return "a sample format that is not PCM or float";
    case WavError::BadChannels: return "not mono or stereo";
    case WavError::BadRate: return "a rate outside 1000..200000 Hz";
    case WavError::BadBits: return "a sample size that is not 8, 16, 24 or 32 bits";
    case WavError::BadBlockAlign: return "a block align that disagrees with channels and sample size";
    case WavError::NoData: return "no \"data\" chunk";
    case WavError::Empty: return "no whole frame of sound";
    }
    // Reached only for a value outside the enum's named ones.
    return "?";
}

WavError wav_decode(const uint8_t* bytes, size_t fileSize, Samples& out) {
    const uint64_t size = fileSize;
    if (size < 12) return WavError::TooShort;
    if (std::memcmp(bytes, "RIFF", 4) != 0) return WavError::NotRiff;
    // Under 20 bytes, the fmt chunk's size field is not there to read.
    if (size < 20 || std::memcmp(bytes + 12, "fmt ", 4) != 0) return WavError::NoFmt;
    uint64_t fmtSize = u32(bytes + 16);
    // The fmt body would run past the end of the file.
    if (fmtSize > size - 20) return WavError::FmtTooShort;
    Format f{};
    WavError e = read_format(bytes + 20, fmtSize, f);
    if (e != WavError::None) return e;
    uint64_t body = 0, length = 0;
    // The search starts after the fmt body and its pad byte. A 16-byte fmt gives offset 36, the
    // canonical "data" position.
    if (!find_data(bytes, size, 20 + fmtSize + (fmtSize & 1), body, length)) return WavError::NoData;
    // Trailing bytes short of a frame are dropped. With 10 data bytes and a block align of 4, this
    // gives 2 frames.
    uint64_t frames = length / static_cast<uint64_t>(f.blockAlign);
    if (frames == 0) return WavError::Empty;
    // out is reset only after every check has passed, so a refused file leaves the caller's
    // samples as they were.
    out = Samples{};
    out.channels = f.channels;
    out.rate = static_cast<int>(f.rate);
    out.frames = static_cast<int64_t>(frames);
    convert(f, bytes + body, frames, out);
    return WavError::None;
}
