// RIFF WAV decoding: "RIFF" at 0, "fmt " at 12, then a walk over the chunks
// to the first "data". Accepted: PCM 8-bit unsigned, 16/24/32-bit signed and
// 32-bit float, mono or stereo, 1000..200000 Hz, also inside
// WAVE_FORMAT_EXTENSIBLE. Everything else is refused with a reason.
//
// Rules where files disagree with themselves:
// - a "data" chunk whose size runs past the end of the file keeps the whole
//   frames that are there;
// - a block align that is not channels x bytes per sample is refused: the
//   header contradicts itself and the frame layout would be a guess;
// - a "data" chunk holding less than one frame is refused: nothing to play.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/mixer_samples.h"

enum class WavError {
    None,
    TooShort,          // fewer than 12 bytes
    NotRiff,           // no "RIFF" at 0
    NoFmt,             // the chunk at 12 is not "fmt "
    FmtTooShort,       // fmt body under 16 bytes, or past the end of the file
    UnsupportedFormat, // a compressed or unknown format tag, or a bad extension
    BadChannels,       // not 1 or 2
    BadRate,           // outside 1000..200000
    BadBits,           // not 8, 16, 24, 32 (PCM) or 32 (float)
    BadBlockAlign,     // not channels x bytes per sample
    NoData,            // no "data" chunk inside the file
    Empty,             // the data holds no whole frame
};

const char* wav_error_text(WavError e);

// Decodes a whole file held in memory. Never reads outside bytes[0..size).
WavError wav_decode(const uint8_t* bytes, size_t size, Samples& out);
