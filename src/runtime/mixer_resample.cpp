// The resampler: a voice's source through the windowed-sinc rows of
// mixer_sinc onto the stereo bus. SSE2 (every x86-64 has it), so the
// baseline build runs it, and AVX2 for the inner turns where the processor
// has it. Mono 16-bit sources, nearly every voice, take four output frames
// at once and go straight onto the bus with their gains; the others are
// rendered into a scratch block and added from there.
#include <emmintrin.h>

#include <algorithm>

#include "runtime/mixer_kernels.h"
#include "runtime/mixer_sinc.h"

// AVX2 is taken where the processor has it, on x86-64 outside Windows
// (where GCC may keep 32-byte vectors in a stack that is only 16-byte
// aligned); everywhere else, and in the browser, SSE2 alone.
#if defined(__x86_64__) && !defined(_WIN32) && defined(__GNUC__)
#define MIXER_AVX2 1
#include <immintrin.h>
#define AVX2_FN __attribute__((target("avx2")))
#endif

namespace {

constexpr uint64_t UNIT_STEP = uint64_t{1} << 32;

#ifdef MIXER_AVX2
// Asked once before main, so the audio thread only reads it.
const bool HAS_AVX2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
bool wideTurns = HAS_AVX2;
#endif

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
// overflow (a row's magnitudes sum to well under 4). The rows are 16-byte
// aligned (mixer_sinc.h), so their loads fold into the multiplies.
template <int BLOCKS>
inline __m128i dot16(const int16_t* x, const int16_t* c) {
    __m128i acc = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                                 _mm_load_si128(reinterpret_cast<const __m128i*>(c)));
    for (int b = 1; b < BLOCKS; ++b)
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + 8 * b)),
                                                _mm_load_si128(reinterpret_cast<const __m128i*>(c + 8 * b))));
    return acc;
}

// Where a mono voice's resampled frames go: straight onto the stereo bus
// with the voice's gains, with no scratch block written and read back. The
// arithmetic is add_mono's, frame for frame, so the samples are the same.
// GLIDE false: the gains are steady, target throughout.
template <bool GLIDE>
struct ToBus {
    float* out;
    const Gains& g;
    __m128 tl, tr, dl, dr, k;  // k: left - 1 - i for the next four frames i
    ToBus(float* o, const Gains& gains)
        : out(o), g(gains), tl(_mm_set1_ps(g.target[0])), tr(_mm_set1_ps(g.target[1])),
          dl(_mm_set1_ps(g.delta[0])), dr(_mm_set1_ps(g.delta[1])),
          k(_mm_sub_ps(_mm_set1_ps(static_cast<float>(g.left - 1)), _mm_set_ps(3, 2, 1, 0))) {}
    // Frames f..f+3, called for f = 0, 4, 8... in turn.
    void four(int f, __m128 x) {
        __m128 gl = tl, gr = tr;
        if constexpr (GLIDE) {
            gl = _mm_sub_ps(tl, _mm_mul_ps(dl, k));
            gr = _mm_sub_ps(tr, _mm_mul_ps(dr, k));
            k = _mm_sub_ps(k, _mm_set1_ps(4.0f));
        }
        __m128 l = _mm_mul_ps(x, gl), r = _mm_mul_ps(x, gr);
        float* o = out + 2 * f;
        _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_unpacklo_ps(l, r)));
        _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_unpackhi_ps(l, r)));
    }
    void one(int f, float x) {
        out[2 * f] += x * (GLIDE ? g.at(f, 0) : g.target[0]);
        out[2 * f + 1] += x * (GLIDE ? g.at(f, 1) : g.target[1]);
    }
};

// Mono 16-bit frames whose taps all lie inside the data: no checks, four
// frames to a turn, each row found from its position's fraction with the
// taps known here (no multiply). The position lives in a register for the
// whole run (through the reference the compiler would store it at every
// frame). Starts at frame `f`: the wide turns leave it the last few.
template <int BLOCKS, class Sink>
void mono16_inside(const int16_t* data, uint64_t& pos, uint64_t step, const int16_t* rows, Sink sink, int n,
                   int f = 0) {
    const int back = BLOCKS * 4 - 1;
    const __m128 unit = _mm_set1_ps(SINC_UNIT);
    uint64_t p = pos;
    auto frame = [&](uint64_t q) {
        const int16_t* row = rows + (static_cast<uint32_t>(q) >> (32 - SincKernel::SINC_PHASE_BITS)) * (8 * BLOCKS);
        return dot16<BLOCKS>(data + (q >> 32) - back, row);
    };
    for (; f + 4 <= n; f += 4, p += 4 * step) {
        __m128i s = sum4(frame(p), frame(p + step), frame(p + 2 * step), frame(p + 3 * step));
        sink.four(f, _mm_mul_ps(_mm_cvtepi32_ps(s), unit));
    }
    for (; f < n; ++f, p += step) {
        __m128i a = frame(p);
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(1, 0, 3, 2)));
        a = _mm_add_epi32(a, _mm_shuffle_epi32(a, _MM_SHUFFLE(2, 3, 0, 1)));
        sink.one(f, static_cast<float>(_mm_cvtsi128_si32(a)) * SINC_UNIT);
    }
    pos = p;
}

#ifdef MIXER_AVX2
// The same turns with AVX2, where the processor has it: 16 taps of a frame
// in one multiply, and no register copies (three-operand forms). The sums
// are integers, so the samples are the SSE2 turns' to the bit. The
// remaining frames (under four) are left to mono16_inside.
AVX2_FN inline __m256i madd_wide(const int16_t* a, const int16_t* b) {
    return _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}

template <int BLOCKS>
AVX2_FN inline __m256i dot16_wide(const int16_t* x, const int16_t* c) {
    __m256i acc = madd_wide(x, c);
    for (int b = 2; b + 1 < BLOCKS; b += 2) acc = _mm256_add_epi32(acc, madd_wide(x + 8 * b, c + 8 * b));
    if constexpr (BLOCKS % 2 == 1) {
        const int last = 8 * (BLOCKS - 1);
        __m128i tail = _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + last)),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(c + last)));
        acc = _mm256_add_epi32(acc, _mm256_zextsi128_si256(tail));
    }
    return acc;
}

AVX2_FN inline __m128i sum4_wide(__m256i a, __m256i b, __m256i c, __m256i d) {
    __m256i ab = _mm256_add_epi32(_mm256_unpacklo_epi32(a, b), _mm256_unpackhi_epi32(a, b));
    __m256i cd = _mm256_add_epi32(_mm256_unpacklo_epi32(c, d), _mm256_unpackhi_epi32(c, d));
    __m256i all = _mm256_add_epi32(_mm256_unpacklo_epi64(ab, cd), _mm256_unpackhi_epi64(ab, cd));
    return _mm_add_epi32(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
}

template <int BLOCKS>
AVX2_FN inline __m256i frame_wide(const int16_t* x, const int16_t* rows, uint64_t q) {
    return dot16_wide<BLOCKS>(x + (q >> 32),
                              rows + (static_cast<uint32_t>(q) >> (32 - SincKernel::SINC_PHASE_BITS)) * (8 * BLOCKS));
}

template <int BLOCKS, class Sink>
AVX2_FN void mono16_inside_wide(const int16_t* data, uint64_t& pos, uint64_t step, const int16_t* rows, Sink sink,
                                int n) {
    const int16_t* x = data - (BLOCKS * 4 - 1);
    const __m128 unit = _mm_set1_ps(SINC_UNIT);
    uint64_t p = pos;
    int f = 0;
    for (; f + 4 <= n; f += 4, p += 4 * step) {
        __m128i s = sum4_wide(frame_wide<BLOCKS>(x, rows, p), frame_wide<BLOCKS>(x, rows, p + step),
                              frame_wide<BLOCKS>(x, rows, p + 2 * step), frame_wide<BLOCKS>(x, rows, p + 3 * step));
        sink.four(f, _mm_mul_ps(_mm_cvtepi32_ps(s), unit));
    }
    pos = p;
    // The upper halves cleared before any SSE2 code runs again (this run's
    // last frames, the rest of the mix, the sound library that called us):
    // left dirty, every SSE2 instruction after waits on them. GCC leaves
    // it out before a tail call.
    _mm256_zeroupper();
    mono16_inside<BLOCKS>(data, pos, step, rows, sink, n, f);
}
#endif

template <int BLOCKS, class Sink>
void mono16_blocks(const int16_t* data, uint64_t& pos, uint64_t step, const int16_t* rows, Sink sink, int n) {
#ifdef MIXER_AVX2
    if (wideTurns) return mono16_inside_wide<BLOCKS>(data, pos, step, rows, sink, n);
#endif
    mono16_inside<BLOCKS>(data, pos, step, rows, sink, n);
}

template <class Sink>
void mono16_run(const int16_t* data, uint64_t& pos, uint64_t step, const SincKernel& k, Sink sink, int n) {
    switch (k.taps / 8) {
    case 2: return mono16_blocks<2>(data, pos, step, k.rows, sink, n);
    case 3: return mono16_blocks<3>(data, pos, step, k.rows, sink, n);
    case 4: return mono16_blocks<4>(data, pos, step, k.rows, sink, n);
    case 5: return mono16_blocks<5>(data, pos, step, k.rows, sink, n);
    case 6: return mono16_blocks<6>(data, pos, step, k.rows, sink, n);
    case 7: return mono16_blocks<7>(data, pos, step, k.rows, sink, n);
    default: return mono16_blocks<9>(data, pos, step, k.rows, sink, n);
    }
}

// A mono 16-bit run onto the bus, its gains gliding or steady.
void mono16_to_bus(const int16_t* data, uint64_t& pos, uint64_t step, const SincKernel& k, float* out, int n,
                   const Gains& g) {
    if (g.delta[0] == 0.0f && g.delta[1] == 0.0f) mono16_run(data, pos, step, k, ToBus<false>(out, g), n);
    else mono16_run(data, pos, step, k, ToBus<true>(out, g), n);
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

void add_scratch(const Samples& s, const float* scratch, int n, float* out, const Gains& g) {
    if (s.channels == 1) add_mono(scratch, n, out, g);
    else add_stereo(scratch, n, out, g);
}

}  // namespace

int resample_add(const Samples& s, uint64_t& pos, uint64_t step, bool loop, const Gains& g, float* out,
                 int frames, float* scratch, bool& ended) {
    const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
    const SincKernel& k = sinc_for_step(step);
    const bool mono16 = s.channels == 1 && !s.is_float();
    int done = 0;
    while (done < frames) {
        if (pos >= end) {
            if (!loop || end == 0) {
                ended = true;
                break;
            }
            pos %= end;
        }
        float* o = out + 2 * done;
        const Gains here = g.after(done);
        int n = 1;
        if (step == UNIT_STEP && static_cast<uint32_t>(pos) == 0) {
            n = copy_frames(s, pos, scratch, frames - done);
            add_scratch(s, scratch, n, o, here);
        } else if (int64_t inside = frames_inside(s.frames, pos, step, k.taps); inside > 0) {
            n = static_cast<int>(std::min<int64_t>(inside, frames - done));
            if (mono16) mono16_to_bus(s.pcm16.data(), pos, step, k, o, n, here);
            else if (s.is_float()) any_inside(s.pcmFloat.data(), s.channels, pos, step, k, scratch, n);
            else any_inside(s.pcm16.data(), s.channels, pos, step, k, scratch, n);
            if (!mono16) add_scratch(s, scratch, n, o, here);
        } else {
            for (int ch = 0; ch < s.channels; ++ch) scratch[ch] = edge_frame(s, k, pos, loop, ch);
            pos += step;
            add_scratch(s, scratch, 1, o, here);
        }
        done += n;
    }
    return done;
}

bool resample_wide(bool on) {
#ifdef MIXER_AVX2
    wideTurns = on && HAS_AVX2;
    return wideTurns;
#else
    (void)on;
    return false;
#endif
}

void advance_silent(const Samples& s, uint64_t& pos, uint64_t step, bool loop, int frames,
                    bool& ended) {
    const uint64_t end = static_cast<uint64_t>(s.frames) << 32;
    pos += step * static_cast<uint64_t>(frames);
    if (pos < end) return;
    if (loop && end != 0) pos %= end;
    else ended = true;
}
