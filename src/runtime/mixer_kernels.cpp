// The gain kernels: a resampled block onto the stereo bus, the buses'
// volumes, their power and their sum. SSE2 only (every x86-64 has it), so
// the baseline build runs them.
#include "runtime/mixer_kernels.h"

#include <emmintrin.h>

namespace {
// Gains of frames i..i+3: target - delta * (left - 1 - i - {0,1,2,3}).
struct Glide {
    __m128 target, delta, k;
    // Lane j of k starts at left - 1 - i - j, because _mm_set_ps puts its last argument in lane 0.
    // For example, with left 256 and i 0, k is {255, 254, 253, 252}, and frame 255 later gets k 0,
    // which is target exactly.
    Glide(float t, float d, int left, int i)
        : target(_mm_set1_ps(t)), delta(_mm_set1_ps(d)),
          k(_mm_sub_ps(_mm_set1_ps(static_cast<float>(left - 1 - i)), _mm_set_ps(3, 2, 1, 0))) {}
    // Gives the gains for the current four frames, then lowers k by 4 for the next four.
    __m128 next() {
        __m128 g = _mm_sub_ps(target, _mm_mul_ps(delta, k));
        k = _mm_sub_ps(k, _mm_set1_ps(4.0f));
        return g;
    }
};

// With no glide every gain is target - 0 * k, which is target itself: the
// steady gains skip the arithmetic and give the same samples.
void add_mono_steady(const float* src, int frames, float* out, const float target[2]) {
    const __m128 gl = _mm_set1_ps(target[0]), gr = _mm_set1_ps(target[1]);
    int i = 0;
    // Four mono frames per pass. unpacklo gives l0 r0 l1 r1 and unpackhi gives l2 r2 l3 r3, so the
    // eight stereo floats land in frame order.
    for (; i + 4 <= frames; i += 4) {
        __m128 x = _mm_loadu_ps(src + i);
        __m128 l = _mm_mul_ps(x, gl), r = _mm_mul_ps(x, gr);
        float* o = out + 2 * i;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
    }
    // Handles the last frames when the count is not a multiple of 4.
    for (; i < frames; ++i) {
        out[2 * i] += src[i] * target[0];
        out[2 * i + 1] += src[i] * target[1];
    }
}
}  // namespace

void add_mono(const float* src, int frames, float* out, const Gains& g) {
    if (g.delta[0] == 0.0f && g.delta[1] == 0.0f) return add_mono_steady(src, frames, out, g.target);
    // Both glides start at frame 0, and each next() call matches one pass of the loop below.
    Glide gl(g.target[0], g.delta[0], g.left, 0), gr(g.target[1], g.delta[1], g.left, 0);
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        __m128 x = _mm_loadu_ps(src + i);
        __m128 l = _mm_mul_ps(x, gl.next()), r = _mm_mul_ps(x, gr.next());
        float* o = out + 2 * i;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
    }
    // g.at(i, c) uses the same formula as Glide, so the leftover frames stay on the same line.
    for (; i < frames; ++i) {
        out[2 * i] += src[i] * g.at(i, 0);
        out[2 * i + 1] += src[i] * g.at(i, 1);
    }
}

void add_stereo(const float* src, int frames, float* out, const Gains& g) {
    for (int i = 0; i < frames; ++i) {
        out[2 * i] += src[2 * i] * g.at(i, 0);
        out[2 * i + 1] += src[2 * i + 1] * g.at(i, 1);
    }
}
void scale_glide(float* io, int frames, float from, float to) {
    // Both exactly 1 leaves the data untouched, which keeps a unity bus bit-exact.
    if (from == 1.0f && to == 1.0f) return;
    if (from == to) {
        const __m128 g = _mm_set1_ps(to);
        int i = 0;
        // One vector holds two stereo frames, so i advances by 2.
        for (; i + 2 <= frames; i += 2) _mm_storeu_ps(io + 2 * i, _mm_mul_ps(g, _mm_loadu_ps(io + 2 * i)));
        for (; i < frames; ++i) io[2 * i] *= to, io[2 * i + 1] *= to;
        return;
    }
    float step = (to - from) / static_cast<float>(frames);
    for (int i = 0; i < frames; ++i) {
        // Frame i gets from + step * (i + 1), so the last frame lands on to. For example, from 0
        // to 1 over 4 frames gives 0.25, 0.5, 0.75, 1.
        float g = from + step * static_cast<float>(i + 1);
        io[2 * i] *= g;
        io[2 * i + 1] *= g;
    }
}

float mean_square(const float* x, int samples) {
    if (samples <= 0) return 0.0f;
    // Four lane sums are added together after the loop, then the remainder is added one sample at
    // a time.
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
    // Four samples per vector; the rest are added one at a time.
    for (; i + 4 <= samples; i += 4) _mm_storeu_ps(out + i, _mm_add_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i)));
    for (; i < samples; ++i) out[i] = a[i] + b[i];
}
