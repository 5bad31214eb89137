/*
 * Reads WAV files into Samples and measures their EBU R128 loudness with libebur128. Each measure
 * builds its own meter for the channel count and a given rate, feeds frames in 4800-frame pieces,
 * and then queries it. Results that are not finite or fall at or under SILENT are reported as
 * SILENT, so quiet or empty input gives a fixed floor rather than negative infinity.
 */
#include "measure.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "runtime/wav.h"

bool read_wav(const std::string& path, Samples& out) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fails only when the stream failed and nothing was read; an empty but readable file still
    // reaches the decoder, which reports its own error.
    if (!in && bytes.empty()) {
        std::fprintf(stderr, "skyrend: cannot read \"%s\"\n", path.c_str());
        return false;
    }
    WavError e = wav_decode(bytes.data(), bytes.size(), out);
    if (e != WavError::None) std::fprintf(stderr, "skyrend: %s: %s\n", path.c_str(), wav_error_text(e));
    return e == WavError::None;
}

namespace {
using Meter = std::unique_ptr<ebur128_state, void (*)(ebur128_state*)>;
// ebur128_destroy takes a pointer to the pointer, so this adapts it to the unique_ptr deleter.
void destroy(ebur128_state* st) { ebur128_destroy(&st); }
Meter meter(const Samples& s, int rate, int mode) {
    return Meter(ebur128_init(static_cast<unsigned>(s.channels), static_cast<unsigned long>(rate), mode), destroy);
}
// Feeds frames [from, to) in pieces.
void feed(ebur128_state* st, const Samples& s, size_t from, size_t to) {
    std::vector<float> buf;
    for (size_t f = from; f < to; f += 4800) {
        size_t n = std::min<size_t>(4800, to - f);
        buf.resize(n * s.channels);
        // Samples are interleaved, so frame f, channel c sits at f*channels+c.
        for (size_t i = 0; i < buf.size(); ++i) buf[i] = sample(s, f * s.channels + i);
        ebur128_add_frames_float(st, buf.data(), n);
    }
}
double floor_silent(double l) { return std::isfinite(l) && l > SILENT ? l : SILENT; }
}  // namespace

double integrated(const Samples& s, int rate, size_t from, size_t to) {
    // to of 0 means up to the last frame.
    if (to == 0) to = static_cast<size_t>(s.frames);
    Meter m = meter(s, rate, EBUR128_MODE_I);
    feed(m.get(), s, from, to);
    double l = SILENT;
    ebur128_loudness_global(m.get(), &l);
    return floor_silent(l);
}

std::vector<double> windows(const Samples& s, int window_ms) {
    Meter m = meter(s, s.rate, EBUR128_MODE_M);
    ebur128_set_max_window(m.get(), static_cast<unsigned long>(window_ms));
    // One window's frames: 48000 Hz at 400 ms gives 19200, and a trailing partial window is
    // dropped.
    size_t step = static_cast<size_t>(s.rate) * window_ms / 1000;
    std::vector<double> out;
    for (size_t f = 0; f + step <= static_cast<size_t>(s.frames); f += step) {
        feed(m.get(), s, f, f + step);
        double l = SILENT;
        ebur128_loudness_window(m.get(), static_cast<unsigned long>(window_ms), &l);
        out.push_back(floor_silent(l));
    }
    return out;
}

double max_short_term(const Samples& s) {
    Meter m = meter(s, s.rate, EBUR128_MODE_S);
    size_t step = static_cast<size_t>(s.rate) / 10;
    double top = SILENT;
    for (size_t f = 0; f + step <= static_cast<size_t>(s.frames); f += step) {
        feed(m.get(), s, f, f + step);
        double l = SILENT;
        // Thirty 100 ms steps fill the 3 s short-term window.
        if (f >= 30 * step) ebur128_loudness_shortterm(m.get(), &l);  // a full 3 s window
        top = std::max(top, floor_silent(l));
    }
    return top;
}

double max_momentary(const Samples& s) {
    Meter m = meter(s, s.rate, EBUR128_MODE_M);
    size_t step = static_cast<size_t>(s.rate) / 10, frames = static_cast<size_t>(s.frames);
    std::vector<float> silence(step * s.channels, 0.0f);
    double top = SILENT;
    // Four extra 100 ms steps of silence carry the 400 ms momentary window past the last frame, so
    // a file's tail is measured in every window position.
    for (size_t f = 0; f < frames + 4 * step; f += step) {
        if (f < frames) feed(m.get(), s, f, std::min(f + step, frames));
        else ebur128_add_frames_float(m.get(), silence.data(), step);
        double l = SILENT;
        ebur128_loudness_momentary(m.get(), &l);
        top = std::max(top, floor_silent(l));
    }
    return top;
}
