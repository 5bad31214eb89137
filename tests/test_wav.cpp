// The WAV decoder on files built byte by byte: every malformed file of the
// table gets its outcome (refused with its reason, or the frames kept), and
// each accepted format decodes to the right samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/wav.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low 16 bits of v little-endian and drops the rest; for example, 0x12345 becomes the
// bytes 0x45, 0x23.
void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so the four bytes come out little-endian, least significant first.
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Copies exactly four characters with no terminator, so id must hold at least four.
void put_id(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// A chunk with its declared size (by default the body's), plus the pad byte
// of an odd body unless told not to.
Bytes chunk(const char* id, const Bytes& body, int64_t declared = -1, bool pad = true) {
    Bytes b;
    put_id(b, id);
    // A negative declared size means the body's real size. Any other value is written as given, so
    // a chunk can claim far more than it holds (1000 over an 8-byte body), and 0xFFFFFFFF passes
    // through the cast unchanged.
    put32(b, static_cast<uint32_t>(declared < 0 ? static_cast<int64_t>(body.size()) : declared));
    b.insert(b.end(), body.begin(), body.end());
    // The pad byte is not counted in the declared size: a 5-byte body declares 5 and takes 6
    // bytes.
    if (pad && body.size() % 2) b.push_back(0);
    return b;
}

// The defaults describe 16-bit mono PCM at 44100, the valid format that every malformed row starts
// from before changing one field.
struct Fmt {
    uint32_t tag = 1, channels = 1, rate = 44100, bits = 16;
    int blockAlign = -1;  // -1: channels x bits / 8
    Bytes extra;          // after the 16 bytes
};

Bytes fmt_body(const Fmt& f) {
    Bytes b;
    // The default alignment is channels x bits / 8 in integer arithmetic: stereo 16-bit gives 4,
    // but 0 channels or 0 or 12 bits give 0 or 1. That is why those rows set 2 explicitly.
    uint32_t align = f.blockAlign < 0 ? f.channels * f.bits / 8 : static_cast<uint32_t>(f.blockAlign);
    put16(b, f.tag);
    put16(b, f.channels);
    put32(b, f.rate);
    // The byte rate is derived from the alignment, so 44100 x 2 gives 88200 for the default
    // format.
    put32(b, f.rate * align);
    put16(b, align);
    put16(b, f.bits);
    // No size field is written before the extra bytes, so extension() supplies its own cbSize.
    b.insert(b.end(), f.extra.begin(), f.extra.end());
    return b;
}

// WAVE_FORMAT_EXTENSIBLE's extension for a plain sub-format tag.
Bytes extension(uint16_t subTag, uint16_t validBits, uint16_t cbSize = 22) {
    // These 14 bytes follow the 2-byte sub-format tag and complete the 16-byte sub-format field.
    static const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    Bytes b;
    // The default 22 counts the bytes after this field: 2 of valid bits, 4 of mask and 16 of
    // sub-format. The whole extension is 24 bytes, so an extensible fmt body is 40 bytes.
    put16(b, cbSize);
    put16(b, validBits);
    put32(b, 0x3);
    put16(b, subTag);
    b.insert(b.end(), tail, tail + 14);
    return b;
}

// The RIFF size is always written as 0, so every accepted row shows that decoding succeeds without
// a matching RIFF size. The magic parameter exists for the RIFX row.
Bytes riff(const std::vector<Bytes>& chunks, const char* magic = "RIFF") {
    Bytes b;
    put_id(b, magic);
    put32(b, 0);
    put_id(b, "WAVE");
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

// The cast to uint16_t keeps the two's-complement bits, so -200 is written as 0x38, 0xFF.
Bytes pcm16(std::initializer_list<int16_t> v) {
    Bytes b;
    for (int16_t s : v) put16(b, static_cast<uint16_t>(s));
    return b;
}

// Eight bytes: four frames of 16-bit mono, the data body of most rows.
const Bytes FOUR = pcm16({100, -200, 300, -400});

// frames is checked only when want is None, and samples only when it is non-empty.
struct Row {
    const char* name;
    Bytes file;
    WavError want;
    int64_t frames;  // when accepted
    std::vector<int16_t> samples = {};  // when given, what the data decodes to
};

std::vector<Row> malformed_table() {
    Fmt ok;
    // Builds a file from the default format changed by the given lambda, with FOUR as data. Each
    // row therefore differs from a valid file in that one change.
    auto with = [](auto change) {
        Fmt f;
        change(f);
        return riff({chunk("fmt ", fmt_body(f)), chunk("data", FOUR)});
    };
    // 20000 empty junk chunks of 8 bytes each make 160000 bytes, which the decoder must step
    // through one by one before it reaches data.
    Bytes manyZero;
    for (int i = 0; i < 20000; ++i) {
        Bytes z = chunk("junk", {});
        manyZero.insert(manyZero.end(), z.begin(), z.end());
    }
    // The 4-byte LIST chunk pushes fmt from offset 12 to offset 24. The table expects NoFmt, so
    // fmt is only looked for as the first chunk.
    Bytes fmtAt12 = riff({chunk("LIST", Bytes(4, 'x')), chunk("fmt ", fmt_body(ok)), chunk("data", FOUR)});
    const Bytes okBody = fmt_body(ok);
    // The full 24-byte extension. The row cut at 18 bytes keeps only its first 2, which are cbSize
    // alone after the 16-byte base.
    const Bytes ext = extension(1, 16);
    // 8-bit mono has a block align of 1, so the 5-byte unpadded data of its row is 5 frames.
    Bytes fmt8 = fmt_body([] { Fmt f; f.bits = 8; return f; }());
    // The data chunk declares 1000 bytes but carries only FOUR's 8.
    Bytes truncated = riff({chunk("fmt ", fmt_body(ok)), chunk("data", FOUR, 1000)});
    truncated.pop_back();  // 7 bytes of data: three whole frames
    // In the 0xFFFFFFF7 row, the 8 header bytes plus 0xFFFFFFF7 plus its pad byte total exactly
    // 2^32, which is 0 in 32-bit arithmetic; the row still expects NoData. An extensible 16-bit
    // container claiming 24 valid bits, a cbSize of 10, and a changed byte at index 10 (the first
    // byte of the tail) are each refused as UnsupportedFormat.
    return {
        {"fewer than 12 bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}, WavError::TooShort, 0},
        {"empty file", Bytes{}, WavError::TooShort, 0},
        {"no RIFF", riff({chunk("fmt ", fmt_body(ok)), chunk("data", FOUR)}, "RIFX"), WavError::NotRiff, 0},
        {"RIFF header only", riff({}), WavError::NoFmt, 0},
        {"fmt not at 12", fmtAt12, WavError::NoFmt, 0},
        {"fmt size 0", riff({chunk("fmt ", {}), chunk("data", FOUR)}), WavError::FmtTooShort, 0},
        {"fmt size 15", riff({chunk("fmt ", Bytes(okBody.begin(), okBody.begin() + 15)), chunk("data", FOUR)}),
         WavError::FmtTooShort, 0},
        {"fmt size past the end", riff({chunk("fmt ", fmt_body(ok), 4000)}), WavError::FmtTooShort, 0},
        {"compressed: IMA ADPCM", with([](Fmt& f) { f.tag = 0x11; f.bits = 4; }), WavError::UnsupportedFormat, 0},
        {"compressed: MPEG layer 3", with([](Fmt& f) { f.tag = 0x55; }), WavError::UnsupportedFormat, 0},
        {"channels 0", with([](Fmt& f) { f.channels = 0; f.blockAlign = 2; }), WavError::BadChannels, 0},
        {"channels 3", with([](Fmt& f) { f.channels = 3; }), WavError::BadChannels, 0},
        {"rate 0", with([](Fmt& f) { f.rate = 0; }), WavError::BadRate, 0},
        {"rate 999", with([](Fmt& f) { f.rate = 999; }), WavError::BadRate, 0},
        {"rate 200001", with([](Fmt& f) { f.rate = 200001; }), WavError::BadRate, 0},
        {"bits 0", with([](Fmt& f) { f.bits = 0; f.blockAlign = 2; }), WavError::BadBits, 0},
        {"bits 12", with([](Fmt& f) { f.bits = 12; f.blockAlign = 2; }), WavError::BadBits, 0},
        {"bits 64", with([](Fmt& f) { f.bits = 64; }), WavError::BadBits, 0},
        {"float bits 64", with([](Fmt& f) { f.tag = 3; f.bits = 64; }), WavError::BadBits, 0},
        {"float bits 16", with([](Fmt& f) { f.tag = 3; }), WavError::BadBits, 0},
        {"block align disagrees", with([](Fmt& f) { f.blockAlign = 4; }), WavError::BadBlockAlign, 0},
        {"extensible without extension", with([](Fmt& f) { f.tag = 0xFFFE; }), WavError::UnsupportedFormat, 0},
        {"extensible, short extension", with([](Fmt& f) { f.tag = 0xFFFE; f.extra = extension(1, 16, 10); }),
         WavError::UnsupportedFormat, 0},
        {"extensible, extension cut at 18 bytes",
         with([&](Fmt& f) { f.tag = 0xFFFE; f.extra = Bytes(ext.begin(), ext.begin() + 2); }),
         WavError::UnsupportedFormat, 0},
        {"extensible, foreign GUID", with([](Fmt& f) { f.tag = 0xFFFE; f.extra = extension(1, 16); f.extra[10] = 7; }),
         WavError::UnsupportedFormat, 0},
        {"extensible, valid bits above the container",
         with([](Fmt& f) { f.tag = 0xFFFE; f.extra = extension(1, 24); }), WavError::UnsupportedFormat, 0},
        {"no data chunk", riff({chunk("fmt ", fmt_body(ok)), chunk("LIST", Bytes(6, 'x'))}), WavError::NoData, 0},
        {"skipped chunk of size 0xFFFFFFFF", riff({chunk("fmt ", fmt_body(ok)), chunk("junk", {}, 0xFFFFFFFF), chunk("data", FOUR)}),
         WavError::NoData, 0},
        {"skipped chunk of size 0xFFFFFFF7", riff({chunk("fmt ", fmt_body(ok)), chunk("junk", {}, 0xFFFFFFF7), chunk("data", FOUR)}),
         WavError::NoData, 0},
        {"skipped chunk of size 0", riff({chunk("fmt ", fmt_body(ok)), chunk("junk", {}), chunk("data", FOUR)}),
         WavError::None, 4},
        {"many zero-size chunks", riff({chunk("fmt ", fmt_body(ok)), manyZero, chunk("data", FOUR)}), WavError::None, 4},
        {"odd LIST before data", riff({chunk("fmt ", fmt_body(ok)), chunk("LIST", Bytes(5, 'x')), chunk("data", FOUR)}),
         WavError::None, 4},
        {"an odd chunk's pad byte is stepped over",
         riff({chunk("fmt ", fmt_body(ok)), chunk("LIST", Bytes(3, 'x')), chunk("data", FOUR)}), WavError::None, 4,
         {100, -200, 300, -400}},
        {"the first data chunk is the one", riff({chunk("fmt ", fmt_body(ok)), chunk("data", pcm16({7})), chunk("data", FOUR)}),
         WavError::None, 1, {7}},
        {"odd last chunk, pad byte missing", riff({chunk("fmt ", fmt8), chunk("data", Bytes{1, 2, 3, 4, 5}, -1, false)}),
         WavError::None, 5},
        {"data larger than the file", truncated, WavError::None, 3},
        {"data smaller than one frame", riff({chunk("fmt ", fmt_body(ok)), chunk("data", Bytes{1})}), WavError::Empty, 0},
        {"data header cut short", riff({chunk("fmt ", fmt_body(ok)), Bytes{'d', 'a', 't', 'a', 8, 0}}), WavError::NoData, 0},
    };
}

// Each row decodes into a fresh Samples, and a failure names the row and the text of the error
// actually returned.
TEST(WavMalformed, EachFileGetsItsOutcome) {
    for (const Row& row : malformed_table()) {
        Samples s;
        WavError got = wav_decode(row.file.data(), row.file.size(), s);
        EXPECT_EQ(got, row.want) << row.name << ": " << wav_error_text(got);
        // Only accepted rows have a frame count to check.
        if (row.want == WavError::None) {
            EXPECT_EQ(s.frames, row.frames) << row.name;
        }
        // Rows with an empty sample list skip the comparison of decoded values.
        if (!row.samples.empty()) {
            EXPECT_EQ(s.pcm16, row.samples) << row.name;
        }
    }
}

// ---- accepted formats --------------------------------------------------------

Bytes file_of(Fmt f, const Bytes& data) { return riff({chunk("fmt ", fmt_body(f)), chunk("data", data)}); }

// Emits the low `bytes` bytes of v, least significant first; for example, le(0xC00000, 3) gives 00
// 00 C0.
Bytes le(uint32_t v, int bytes) {
    Bytes b;
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return b;
}
// Joins the parts in order into one buffer.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}
// memcpy copies the float's bit pattern into an integer so le() can write it as four bytes.
uint32_t float_bits(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

// want holds every interleaved sample scaled to -1..1, so its length divided by channels is the
// frame count.
struct FormatRow {
    const char* name;
    Fmt fmt;
    Bytes data;
    std::vector<float> want;  // as -1..1
};

std::vector<FormatRow> format_table() {
    // A format with the given tag, channels and bits, keeping the default rate of 44100.
    auto f = [](uint32_t tag, uint32_t ch, uint32_t bits, Bytes extra = {}) {
        Fmt x;
        x.tag = tag;
        x.channels = ch;
        x.bits = bits;
        x.extra = std::move(extra);
        return x;
    };
    // Default 16-bit mono, changed only in rate.
    auto rated = [](uint32_t rate) {
        Fmt x;
        x.rate = rate;
        return x;
    };
    // FOUR's values over 32768, which is what as_float makes of 16-bit output.
    const std::vector<float> four = {100 / 32768.0f, -200 / 32768.0f, 300 / 32768.0f, -400 / 32768.0f};
    float nan = std::nanf("");
    // Worked values: 8-bit is (x - 128) / 128, so 64 gives -0.5. 24-bit 0xC00000 is -4194304 /
    // 8388608 = -0.5, and 32-bit 0xE0000000 is -0.25. For floats, NaN is expected as 0 and 1e30 as
    // 32. The extensible row expects 0x40000000 to be 0.5, that is, scaled by the 32-bit container
    // and not by the 24 valid bits.
    return {
        {"8-bit unsigned", f(1, 1, 8), Bytes{0, 128, 255, 64}, {-1.0f, 0.0f, 127.0f / 128, -0.5f}},
        {"16-bit", f(1, 1, 16), pcm16({-32768, 0, 32767, 16384}), {-1.0f, 0.0f, 32767.0f / 32768, 0.5f}},
        {"24-bit", f(1, 1, 24), cat({le(0x800000, 3), le(0, 3), le(0x7FFFFF, 3), le(0xC00000, 3)}),
         {-1.0f, 0.0f, 8388607.0f / 8388608, -0.5f}},
        {"32-bit", f(1, 1, 32), cat({le(0x80000000u, 4), le(0, 4), le(0x40000000, 4), le(0xE0000000u, 4)}),
         {-1.0f, 0.0f, 0.5f, -0.25f}},
        {"32-bit float, broken values made safe", f(3, 1, 32),
         cat({le(float_bits(-0.75f), 4), le(float_bits(nan), 4), le(float_bits(1e30f), 4), le(float_bits(0.25f), 4)}),
         {-0.75f, 0.0f, 32.0f, 0.25f}},
        {"16-bit stereo, interleaved", f(1, 2, 16), pcm16({100, -100, 200, -200}),
         {100 / 32768.0f, -100 / 32768.0f, 200 / 32768.0f, -200 / 32768.0f}},
        {"extensible 16-bit", f(0xFFFE, 1, 16, extension(1, 16)), pcm16({-32768, 16384}), {-1.0f, 0.5f}},
        {"extensible 24 valid bits in 32", f(0xFFFE, 1, 32, extension(1, 24)), cat({le(0x40000000, 4)}), {0.5f}},
        {"extensible float stereo", f(0xFFFE, 2, 32, extension(3, 32)),
         cat({le(float_bits(0.5f), 4), le(float_bits(-0.5f), 4)}), {0.5f, -0.5f}},
        // Rates at the ends of the range, and two common ones between.
        {"rate 1000", rated(1000), FOUR, four},
        {"rate 22050", rated(22050), FOUR, four},
        {"rate 48000", rated(48000), FOUR, four},
        {"rate 200000", rated(200000), FOUR, four},
    };
}

// Float output is returned as it is; 16-bit output is divided by 32768, the same scale the tables
// use.
std::vector<float> as_float(const Samples& s) {
    if (s.is_float()) return s.pcmFloat;
    std::vector<float> v;
    for (int16_t x : s.pcm16) v.push_back(x / 32768.0f);
    return v;
}

TEST(WavFormats, EachAcceptedFormatDecodesToItsSamples) {
    for (const FormatRow& row : format_table()) {
        Bytes file = file_of(row.fmt, row.data);
        Samples s;
        // An ASSERT inside the loop ends the whole test at the first row that fails to decode.
        ASSERT_EQ(wav_decode(file.data(), file.size(), s), WavError::None) << row.name;
        EXPECT_EQ(s.channels, static_cast<int>(row.fmt.channels)) << row.name;
        EXPECT_EQ(s.rate, static_cast<int>(row.fmt.rate)) << row.name;
        EXPECT_EQ(s.frames, static_cast<int64_t>(row.want.size() / row.fmt.channels)) << row.name;
        std::vector<float> got = as_float(s);
        ASSERT_EQ(got.size(), row.want.size()) << row.name;
        // Every sample must be within 1e-6 of the table's value.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], row.want[i], 1e-6) << row.name << " [" << i << "]";
    }
}

// The file is 12 header bytes, 48 of fmt with its 40-byte body, 18 of LIST (9 plus a pad byte) and
// 16 of data, 94 in all. The data body starts at 94 - 8 = 86.
TEST(WavMalformed, EveryCutOfAGoodFileIsHandled) {
    Fmt f;
    f.tag = 0xFFFE;
    f.extra = extension(1, 16);
    Bytes file = riff({chunk("fmt ", fmt_body(f)), chunk("LIST", Bytes(9, 'x')), chunk("data", FOUR)});
    // Every length from 0 through the whole file is tried, the full file included.
    for (size_t n = 0; n <= file.size(); ++n) {
        Bytes cut(file.begin(), file.begin() + static_cast<long>(n));  // its own buffer: ASan sees overreads
        Samples s;
        WavError e = wav_decode(cut.data(), cut.size(), s);
        if (e == WavError::None) {
            // An accepted cut keeps whole 2-byte frames after offset 86; for example, n = 90 gives
            // (90 - 86) / 2 = 2 frames.
            EXPECT_EQ(s.frames, static_cast<int64_t>((n - (file.size() - 8)) / 2)) << n;
        } else {
            // A refusal is allowed only below 88 bytes, where less than one whole frame of data is
            // present. Every cut of 88 or more must decode.
            EXPECT_LT(n, file.size() - 6) << n;
        }
    }
}

}  // namespace
