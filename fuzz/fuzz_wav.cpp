// The WAV decoder on any bytes: it must never read outside them, never
// overflow, and whatever it accepts must be consistent with what it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Samples s;
    WavError e = wav_decode(data, size, s);
    if (e != WavError::None) return 0;
    size_t values = static_cast<size_t>(s.frames) * static_cast<size_t>(s.channels);
    bool consistent = s.frames > 0 && (s.channels == 1 || s.channels == 2) && s.rate >= 1000 && s.rate <= 200000 &&
                      (s.is_float() ? s.pcmFloat.size() == values && s.pcm16.empty() : s.pcm16.size() == values) &&
                      values <= size;
    if (!consistent) std::abort();
    for (float x : s.pcmFloat)
        if (!(x >= -32.0f && x <= 32.0f)) std::abort();
    return 0;
}
