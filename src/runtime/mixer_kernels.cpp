// Resampling and gain kernels. SSE2 only (every x86-64 has it), so the
// baseline build runs them; the cubic works on four output frames at once.
#include "runtime/mixer_kernels.h"

#include <emmintrin.h>

#include <algorithm>

namespace {

constexpr float FRAC_SCALE = 1.0f / 16777216.0f;  // top 24 bits of the 32-bit fraction

inline float frac_of(uint64_t pos) {
    return static_cast<float>(static_cast<uint32_t>(pos) >> 8) * FRAC_SCALE;
}

// Catmull-Rom through four neighbouring samples a (before), b, c, d at t in [0,1).
inline float cubic(float a, float b, float c, float d, float t) {
    float c1 = 0.5f * (c - a);
    float c2 = a - 2.5f * b + 2.0f * c - 0.5f * d;
    float c3 = 0.5f * (d - a) + 1.5f * (b - c);
    return ((c3 * t + c2) * t + c1) * t + b;
}

inline __m128 cubic4(__m128 a, __m128 b, __m128 c, __m128 d, __m128 t) {
    const __m128 half = _mm_set1_ps(0.5f), oneHalf = _mm_set1_ps(1.5f);
    const __m128 two = _mm_set1_ps(2.0f), twoHalf = _mm_set1_ps(2.5f);
    __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(c, a));
    __m128 c2 = _mm_sub_ps(_mm_add_ps(a, _mm_mul_ps(two, c)),
                           _mm_add_ps(_mm_mul_ps(twoHalf, b), _mm_mul_ps(half, d)));
    __m128 c3 = _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(d, a)), _mm_mul_ps(oneHalf, _mm_sub_ps(b, c)));
    __m128 y = _mm_add_ps(_mm_mul_ps(c3, t), c2);
    y = _mm_add_ps(_mm_mul_ps(y, t), c1);
    return _mm_add_ps(_mm_mul_ps(y, t), b);
}

// The four taps of four frames (each pointer at a frame's first tap), turned
// so that a holds every frame's first tap, b its second, and so on.
inline void taps4(const float* f0, const float* f1, const float* f2, const float* f3, __m128& a, __m128& b,
                  __m128& c, __m128& d) {
    a = _mm_loadu_ps(f0), b = _mm_loadu_ps(f1), c = _mm_loadu_ps(f2), d = _mm_loadu_ps(f3);
    _MM_TRANSPOSE4_PS(a, b, c, d);
}
// 16-bit taps are turned while still 16-bit, eight to a register, and
// widened after: fewer steps than widening each frame's four and turning floats.
inline __m128 widen_low(__m128i x) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16)); }
inline __m128 widen_high(__m128i x) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16)); }
inline void taps4(const int16_t* f0, const int16_t* f1, const int16_t* f2, const int16_t* f3, __m128& a,
                  __m128& b, __m128& c, __m128& d) {
    auto row = [](const int16_t* f) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f)); };
    __m128i ab = _mm_unpacklo_epi16(row(f0), row(f1)), cd = _mm_unpacklo_epi16(row(f2), row(f3));
    __m128i first = _mm_unpacklo_epi32(ab, cd), second = _mm_unpackhi_epi32(ab, cd);
    a = widen_low(first), b = widen_high(first), c = widen_low(second), d = widen_high(second);
}

inline float sample_at(const Samples& s, int64_t i, int ch) {
    size_t k = static_cast<size_t>(i) * static_cast<size_t>(s.channels) + static_cast<size_t>(ch);
    return s.is_float() ? s.pcmFloat[k] : static_cast<float>(s.pcm16[k]);
}

// A neighbour that may lie outside the data: a loop wraps, a single play hears silence.
inline float tap(const Samples& s, int64_t i, int ch, bool loop) {
    if (i < 0 || i >= s.frames) {
        if (!loop) return 0.0f;
        i %= s.frames;
        if (i < 0) i += s.frames;
    }
    return sample_at(s, i, ch);
}

float edge_frame(const Samples& s, uint64_t pos, bool loop, int ch) {
    int64_t i = static_cast<int64_t>(pos >> 32);
    return cubic(tap(s, i - 1, ch, loop), tap(s, i, ch, loop), tap(s, i + 1, ch, loop),
                 tap(s, i + 2, ch, loop), frac_of(pos));
}

// Mono frames whose four neighbours all lie inside the data: no checks.
// The position lives in a register for the whole run (through the
// reference the compiler would store it at every frame), and the four
// fractions are kept side by side in a vector: the low 32 bits of a sum are
// the sum of the low 32 bits, so adding four steps there, wrapping as it
// goes, gives each frame's fraction exactly as its own position would.
template <class S>
void mono_inside(const S* data, uint64_t& pos, uint64_t step, float* dst, int n) {
    const __m128 fscale = _mm_set1_ps(FRAC_SCALE);
    uint64_t p = pos;
    __m128i low = _mm_set_epi32(static_cast<int>(static_cast<uint32_t>(p + 3 * step)),
                                static_cast<int>(static_cast<uint32_t>(p + 2 * step)),
                                static_cast<int>(static_cast<uint32_t>(p + step)), static_cast<int>(static_cast<uint32_t>(p)));
    const __m128i fourSteps = _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(4 * step)));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        __m128 r0, r1, r2, r3;
        taps4(data + (p >> 32) - 1, data + ((p + step) >> 32) - 1, data + ((p + 2 * step) >> 32) - 1,
              data + ((p + 3 * step) >> 32) - 1, r0, r1, r2, r3);
        p += 4 * step;
        __m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 8)), fscale);
        low = _mm_add_epi32(low, fourSteps);
        _mm_storeu_ps(dst + k, cubic4(r0, r1, r2, r3, t));
    }
    for (; k < n; ++k, p += step) {
        const S* q = data + (p >> 32);
        dst[k] = cubic(static_cast<float>(q[-1]), static_cast<float>(q[0]), static_cast<float>(q[1]),
                       static_cast<float>(q[2]), frac_of(p));
    }
    pos = p;
}

// How many frames from pos keep all four neighbours inside 0..frames-1.
int64_t frames_inside(int64_t len, uint64_t pos, uint64_t step) {
    if (len < 4 || (pos >> 32) < 1) return 0;
    uint64_t limit = static_cast<uint64_t>(len - 2) << 32;
    if (pos >= limit) return 0;
    return static_cast<int64_t>((limit - pos + step - 1) / step);
}

}  // namespace

int resample(const Samples& s, uint64_t& pos, uint64_t step, bool loop, float* dst, int frames,
             bool& ended) {
    const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
    int done = 0;
    while (done < frames) {
        if (pos >= end) {
            if (!loop || end == 0) {
                ended = true;
                break;
            }
            pos %= end;
        }
        int64_t inside = s.channels == 1 ? frames_inside(s.frames, pos, step) : 0;
        if (inside > 0) {
            int n = static_cast<int>(std::min<int64_t>(inside, frames - done));
            if (s.is_float()) mono_inside(s.pcmFloat.data(), pos, step, dst + done, n);
            else mono_inside(s.pcm16.data(), pos, step, dst + done, n);
            done += n;
            continue;
        }
        for (int ch = 0; ch < s.channels; ++ch)
            dst[done * s.channels + ch] = edge_frame(s, pos, loop, ch);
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
