// Resampling and gain kernels. SSE2 only (every x86-64 has it), so the
// baseline build runs them; the resampler works on four output frames at
// once, with the windowed-sinc rows of mixer_sinc.
#include "runtime/mixer_kernels.h"

#include <emmintrin.h>

#include <algorithm>

#include "runtime/mixer_sinc.h"

namespace {

constexpr uint64_t UNIT_STEP = uint64_t{1} << 32;

inline float sample_at(const Samples& s, int64_t i, int ch) {
    size_t k = static_cast<size_t>(i) * static_cast<size_t>(s.channels) + static_cast<size_t>(ch);
    return s.is_float() ? s.pcmFloat[k] : static_cast<float>(s.pcm16[k]);
}

// A tap that may lie outside the data: a loop wraps, a single play hears silence.
inline float tap(const Samples& s, int64_t i, int ch, bool loop) {
    if (i < 0 || i >= s.frames) {
        if (!loop) return 0.0f;
        i %= s.frames;
        if (i < 0) i += s.frames;
    }
    return sample_at(s, i, ch);
}

// One channel of one frame whose taps may cross the data's ends.
float edge_frame(const Samples& s, const SincKernel& k, uint64_t pos, bool loop, int ch) {
    int64_t first = static_cast<int64_t>(pos >> 32) - k.taps / 2 + 1;
    const int16_t* c = k.row(static_cast<uint32_t>(pos));
    float sum = 0;
    for (int j = 0; j < k.taps; ++j) sum += static_cast<float>(c[j]) * tap(s, first + j, ch, loop);
    return sum * SINC_UNIT;
}

// How many frames from pos keep every tap inside 0..len-1.
int64_t frames_inside(int64_t len, uint64_t pos, uint64_t step, int taps) {
    const int64_t half = taps / 2;
    if (len <= 2 * half || static_cast<int64_t>(pos >> 32) < half - 1) return 0;
    uint64_t limit = static_cast<uint64_t>(len - half) << 32;
    if (pos >= limit) return 0;
    return static_cast<int64_t>((limit - pos + step - 1) / step);
}

// Four int32 vectors to one vector of their four sums.
inline __m128i sum4(__m128i a, __m128i b, __m128i c, __m128i d) {
    __m128i ab = _mm_add_epi32(_mm_unpacklo_epi32(a, b), _mm_unpackhi_epi32(a, b));
    __m128i cd = _mm_add_epi32(_mm_unpacklo_epi32(c, d), _mm_unpackhi_epi32(c, d));
    return _mm_add_epi32(_mm_unpacklo_epi64(ab, cd), _mm_unpackhi_epi64(ab, cd));
}

// One frame's taps times its row, 8 at a time: pmaddwd multiplies 16-bit
// samples by Q14 coefficients and adds pairs in 32 bits, which cannot
// overflow (a row's magnitudes sum to well under 4).
template <int BLOCKS>
inline __m128i dot16(const int16_t* x, const int16_t* c) {
    __m128i acc = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(c)));
    for (int b = 1; b < BLOCKS; ++b)
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 8 * b)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * b))));
    return acc;
}

// Mono 16-bit frames whose taps all lie inside the data: no checks, four
// frames to a turn. The position lives in a register for the whole run
// (through the reference the compiler would store it at every frame).
template <int BLOCKS>
void mono16_inside(const int16_t* data, uint64_t& pos, uint64_t step, const SincKernel& k, float* dst, int n) {
    const int back = BLOCKS * 4 - 1;
    const __m128 unit = _mm_set1_ps(SINC_UNIT);
    uint64_t p = pos;
    int f = 0;
    const int16_t* rows = k.rows;  // k.row() with the taps known here: no multiply
    auto frame = [&](uint64_t q) {
        const int16_t* row = rows + (static_cast<uint32_t>(q) >> (32 - SincKernel::SINC_PHASE_BITS)) * (8 * BLOCKS);
        return dot16<BLOCKS>(data + (q >> 32) - back, row);
    };
    for (; f + 4 <= n; f += 4, p += 4 * step) {
        __m128i s = sum4(frame(p), frame(p + step), frame(p + 2 * step), frame(p + 3 * step));
        _mm_storeu_ps(dst + f, _mm_mul_ps(_mm_cvtepi32_ps(s), unit));
    }
    for (; f < n; ++f, p += step) {
        __m128i a = frame(p);
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
        dst[f] = static_cast<float>(_mm_cvtsi128_si32(a)) * SINC_UNIT;
    }
    pos = p;
}

void mono16_run(const int16_t* data, uint64_t& pos, uint64_t step, const SincKernel& k, float* dst, int n) {
    switch (k.taps / 8) {
    case 2: return mono16_inside<2>(data, pos, step, k, dst, n);
    case 3: return mono16_inside<3>(data, pos, step, k, dst, n);
    case 4: return mono16_inside<4>(data, pos, step, k, dst, n);
    case 5: return mono16_inside<5>(data, pos, step, k, dst, n);
    case 6: return mono16_inside<6>(data, pos, step, k, dst, n);
    case 7: return mono16_inside<7>(data, pos, step, k, dst, n);
    default: return mono16_inside<9>(data, pos, step, k, dst, n);
    }
}

// Any other frames whose taps lie inside the data (stereo or float
// sources: the music, a few voices): plain loops.
template <class S>
void any_inside(const S* data, int channels, uint64_t& pos, uint64_t step, const SincKernel& k, float* dst, int n) {
    for (int f = 0; f < n; ++f, pos += step) {
        const S* x = data + ((pos >> 32) - static_cast<uint64_t>(k.taps / 2 - 1)) * static_cast<uint64_t>(channels);
        const int16_t* c = k.row(static_cast<uint32_t>(pos));
        for (int ch = 0; ch < channels; ++ch) {
            float sum = 0;
            for (int j = 0; j < k.taps; ++j) sum += static_cast<float>(c[j]) * static_cast<float>(x[j * channels + ch]);
            dst[f * channels + ch] = sum * SINC_UNIT;
        }
    }
}

// A step of exactly one from a whole frame plays the samples themselves.
int copy_frames(const Samples& s, uint64_t& pos, float* dst, int n) {
    int64_t at = static_cast<int64_t>(pos >> 32);
    n = static_cast<int>(std::min<int64_t>(n, s.frames - at));
    size_t from = static_cast<size_t>(at) * static_cast<size_t>(s.channels);
    size_t count = static_cast<size_t>(n) * static_cast<size_t>(s.channels);
    for (size_t i = 0; i < count; ++i)
        dst[i] = s.is_float() ? s.pcmFloat[from + i] : static_cast<float>(s.pcm16[from + i]);
    pos += static_cast<uint64_t>(n) << 32;
    return n;
}

}  // namespace

int resample(const Samples& s, uint64_t& pos, uint64_t step, bool loop, float* dst, int frames,
             bool& ended) {
    const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
    const SincKernel& k = sinc_for_step(step);
    int done = 0;
    while (done < frames) {
        if (pos >= end) {
            if (!loop || end == 0) {
                ended = true;
                break;
            }
            pos %= end;
        }
        float* out = dst + done * s.channels;
        if (step == UNIT_STEP && static_cast<uint32_t>(pos) == 0) {
            done += copy_frames(s, pos, out, frames - done);
            continue;
        }
        int64_t inside = frames_inside(s.frames, pos, step, k.taps);
        if (inside > 0) {
            int n = static_cast<int>(std::min<int64_t>(inside, frames - done));
            if (s.channels == 1 && !s.is_float()) mono16_run(s.pcm16.data(), pos, step, k, out, n);
            else if (s.is_float()) any_inside(s.pcmFloat.data(), s.channels, pos, step, k, out, n);
            else any_inside(s.pcm16.data(), s.channels, pos, step, k, out, n);
            done += n;
            continue;
        }
        for (int ch = 0; ch < s.channels; ++ch) out[ch] = edge_frame(s, k, pos, loop, ch);
        pos += step;
        ++done;
    }
    return done;
}

void advance_silent(const Samples& s, uint64_t& pos, uint64_t step, bool loop, int frames,
                    bool& ended) {
    const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
    pos += step * static_cast<uint64_t>(frames);
    if (pos < end) return;
    if (loop && end != 0) pos %= end;
    else ended = true;
}

namespace {
// Gains of frames i..i+3: target - delta * (left - 1 - i - {0,1,2,3}).
struct Glide {
    __m128 target, delta, k;
    Glide(float t, float d, int left, int i)
        : target(_mm_set1_ps(t)), delta(_mm_set1_ps(d)),
          k(_mm_sub_ps(_mm_set1_ps(static_cast<float>(left - 1 - i)), _mm_set_ps(3, 2, 1, 0))) {}
    __m128 next() {
        __m128 g = _mm_sub_ps(target, _mm_mul_ps(delta, k));
        k = _mm_sub_ps(k, _mm_set1_ps(4.0f));
        return g;
    }
};
inline float gain_at(const float target[2], const float delta[2], int left, int i, int c) {
    return target[c] - delta[c] * static_cast<float>(left - 1 - i);
}

// With no glide every gain is target - 0 * k, which is target itself: the
// steady gains skip the arithmetic and give the same samples.
void add_mono_steady(const float* src, int frames, float* out, const float target[2]) {
    const __m128 gl = _mm_set1_ps(target[0]), gr = _mm_set1_ps(target[1]);
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        __m128 x = _mm_loadu_ps(src + i);
        __m128 l = _mm_mul_ps(x, gl), r = _mm_mul_ps(x, gr);
        float* o = out + 2 * i;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
    }
    for (; i < frames; ++i) {
        out[2 * i] += src[i] * target[0];
        out[2 * i + 1] += src[i] * target[1];
    }
}
}  // namespace

void add_mono(const float* src, int frames, float* out, const float target[2], const float delta[2],
              int left) {
    if (delta[0] == 0.0f && delta[1] == 0.0f) return add_mono_steady(src, frames, out, target);
    Glide gl(target[0], delta[0], left, 0), gr(target[1], delta[1], left, 0);
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        __m128 x = _mm_loadu_ps(src + i);
        __m128 l = _mm_mul_ps(x, gl.next()), r = _mm_mul_ps(x, gr.next());
        float* o = out + 2 * i;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
    }
    for (; i < frames; ++i) {
        out[2 * i] += src[i] * gain_at(target, delta, left, i, 0);
        out[2 * i + 1] += src[i] * gain_at(target, delta, left, i, 1);
    }
}

void add_stereo(const float* src, int frames, float* out, const float target[2],
                const float delta[2], int left) {
    for (int i = 0; i < frames; ++i) {
        out[2 * i] += src[2 * i] * gain_at(target, delta, left, i, 0);
        out[2 * i + 1] += src[2 * i + 1] * gain_at(target, delta, left, i, 1);
    }
}

void scale_glide(float* io, int frames, float from, float to) {
    if (from == 1.0f && to == 1.0f) return;
    if (from == to) {
        const __m128 g = _mm_set1_ps(to);
        int i = 0;
        for (; i + 2 <= frames; i += 2) _mm_storeu_ps(io + 2 * i, _mm_mul_ps(g, _mm_loadu_ps(io + 2 * i)));
        for (; i < frames; ++i) io[2 * i] *= to, io[2 * i + 1] *= to;
        return;
    }
    float step = (to - from) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        float g = from + step * static_cast<float>(i + 1);
        io[2 * i] *= g;
        io[2 * i + 1] *= g;
    }
}

float mean_square(const float* x, int samples) {
    if (samples <= 0) return 0.0f;
    __m128 acc = _mm_setzero_ps();
    int i = 0;
    for (; i + 4 <= samples; i += 4) {
        __m128 v = _mm_loadu_ps(x + i);
        acc = _mm_add_ps(acc, _mm_mul_ps(v, v));
    }
    float part[4];
    _mm_storeu_ps(part, acc);
    float sum = part[0] + part[1] + part[2] + part[3];
    for (; i < samples; ++i) sum += x[i] * x[i];
    return sum / static_cast<float>(samples);
}

void add_buses(const float* a, const float* b, float* out, int samples) {
    int i = 0;
    for (; i + 4 <= samples; i += 4) _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    for (; i < samples; ++i) out[i] = a[i] + b[i];
}
