/*
 * Building blocks for the sound generator: a seeded generator, pitch and gain conversions,
 * band-limited oscillators, biquad filters, envelopes, mixing, a small comb and all-pass reverb,
 * level measures and tools for loop edges. Sines, exponentials and logs go through dm, so each
 * result repeats bit for bit. Buffers hold float, but the work is done in double and rounded to
 * float when stored.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

// A xorshift64* step: three shift-xors, then a multiply. A zero state stays zero forever, so s
// must start nonzero.
uint64_t Rng::next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
}
// The top 53 bits over 2^53 give a uniform value in [0, 1).
double Rng::uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::bi() { return uni() * 2.0 - 1.0; }
int Rng::below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

// A 64-bit FNV-1a hash of the name, so each named sound gets its own fixed seed.
uint64_t name_seed(const char* name) {
    uint64_t h = 1469598103934665603ull;
    for (const char* p = name; *p; ++p) {
        h ^= static_cast<unsigned char>(*p);
        h *= 1099511628211ull;
    }
    return h;
}

// Note 69 is 440 Hz and each 12 notes double it, so note 81 gives 880 Hz.
double midi_hz(double note) { return 440.0 * dm::pow(2.0, (note - 69.0) / 12.0); }
// For example, -6 dB gives about 0.501 and +20 dB gives 10.
double db_gain(double db) { return dm::pow(10.0, db / 20.0); }
double frac(double x) { return x - std::floor(x); }

// A polynomial step correction that is nonzero only within dt of the wrap at phase 0 and 1. Here
// dt is the phase advance per sample (frequency over rate).
static double blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double saw_blep(double phase, double dt) {
    const double p = frac(phase);
    // The plain saw jumps from +1 to -1 at the wrap; taking away the correction rounds off that
    // jump.
    return 2.0 * p - 1.0 - blep(p, dt);
}

double square_blep(double phase, double dt) {
    const double p = frac(phase);
    double v = p < 0.5 ? 1.0 : -1.0;
    v += blep(p, dt);
    // A square has two steps, up at phase 0 and down at 0.5, so the second correction is read half
    // a cycle on and has the opposite sign.
    v -= blep(frac(p + 0.5), dt);
    return v;
}

double tri(double phase) {
    const double p = frac(phase);
    // It runs from -1 at phase 0 up to +1 at 0.5 and back down.
    return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
}

double Biquad::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

// type 0 lowpass, 1 highpass, 2 bandpass (constant 0 dB peak)
static void set_rbj(Biquad& f, int type, double fc, double q, double rate) {
    // Clamping keeps w below half a cycle per sample, where the design holds. w is in cycles per
    // sample because the dm functions take cycles.
    fc = std::min(fc, rate * 0.45);
    const double w = fc / rate;
    const double cs = dm::cos_cycles(w), sn = dm::sin_cycles(w);
    const double alpha = sn / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0, b1, b2;
    if (type == 0) {
        b0 = (1.0 - cs) / 2.0; b1 = 1.0 - cs; b2 = b0;
    } else if (type == 1) {
        b0 = (1.0 + cs) / 2.0; b1 = -(1.0 + cs); b2 = b0;
    } else {
        b0 = alpha; b1 = 0.0; b2 = -alpha;
    }
    f.b0 = b0 / a0; f.b1 = b1 / a0; f.b2 = b2 / a0;
    f.a1 = -2.0 * cs / a0; f.a2 = (1.0 - alpha) / a0;
}

Biquad lowpass(double fc, double q, double rate) { Biquad f; set_rbj(f, 0, fc, q, rate); return f; }
Biquad highpass(double fc, double q, double rate) { Biquad f; set_rbj(f, 1, fc, q, rate); return f; }
Biquad bandpass(double fc, double q, double rate) { Biquad f; set_rbj(f, 2, fc, q, rate); return f; }
// Only the coefficients are rewritten, so the past samples stay and a sweeping filter keeps its
// state.
void retune_lowpass(Biquad& f, double fc, double q, double rate) { set_rbj(f, 0, fc, q, rate); }

// Times are in seconds and len is how long the note is held. After len, a linear release over r
// scales whatever level was reached. With a=0.01, d=0.1, s=0.5 at t=0.06: 1 - 0.5 × 0.05 / 0.1 =
// 0.75.
double adsr(double t, double len, double a, double d, double s, double r) {
    if (t < 0.0) return 0.0;
    double v;
    if (t < a) v = t / a;
    else if (t < a + d) v = 1.0 - (1.0 - s) * (t - a) / d;
    else v = s;
    if (t > len) {
        const double k = 1.0 - (t - len) / r;
        v *= k > 0.0 ? k : 0.0;
    }
    return v;
}

// The envelope peaks at 1 when the attack ends and then falls by e every `decay` seconds, so it is
// about 0.368 one decay later.
double perc(double t, double a, double decay) {
    if (t < 0.0) return 0.0;
    if (t < a) return t / a;
    return dm::exp(-(t - a) / decay);
}

// k is the per-sample factor that gives the same fall by e over decay × rate samples.
PercEnv::PercEnv(double a, double decay, int rate)
    : attackSamples(a * rate), k(dm::exp(-1.0 / (decay * rate))) {}

double PercEnv::next() {
    const double t = static_cast<double>(i++);
    if (t < attackSamples) return t / attackSamples;
    const double out = v;
    v *= k;
    return out;
}

// Without wrap, samples that land outside dst are dropped. With wrap, positions are taken modulo
// the length of dst, so a tail runs on into the start. A negative `at` also works: at=-3 with n=10
// starts at 7.
void mix_into(Buf& dst, const Buf& src, long at, double gain, bool wrap) {
    const long n = static_cast<long>(dst.size());
    if (n == 0) return;
    if (!wrap) {
        for (size_t i = 0; i < src.size(); ++i) {
            const long k = at + static_cast<long>(i);
            if (k >= 0 && k < n) dst[static_cast<size_t>(k)] += static_cast<float>(src[i] * gain);
        }
        return;
    }
    long k = ((at % n) + n) % n;
    for (size_t i = 0; i < src.size(); ++i) {
        dst[static_cast<size_t>(k)] += static_cast<float>(src[i] * gain);
        if (++k == n) k = 0;
    }
}

namespace {
struct Comb {
    std::vector<double> line;
    size_t pos = 0;
    double fb, damp, low = 0;
    // The feedback passes through a one-pole lowpass set by damp, so high frequencies die away
    // faster than low ones.
    double run(double x) {
        const double y = line[pos];
        low = y * (1.0 - damp) + low * damp;
        line[pos] = x + low * fb;
        if (++pos == line.size()) pos = 0;
        return y;
    }
};
struct AllPass {
    std::vector<double> line;
    size_t pos = 0;
    double run(double x) {
        const double d = line[pos];
        const double y = d - 0.5 * x;
        line[pos] = x + 0.5 * d;
        if (++pos == line.size()) pos = 0;
        return y;
    }
};
}  // namespace

void reverb(Buf& buf, double rate, double mix, double size, bool loop) {
    // Lengths are in tenths of a millisecond, and only the combs scale with size. At 48000 Hz and
    // size 1, 2968 gives 14246 samples plus one; the +1 keeps each delay line non-empty.
    static const int combMs[4] = {2968, 3372, 3708, 4020};   // tenths of ms, mutually prime-ish
    static const int apMs[2] = {508, 168};
    std::vector<Comb> combs(4);
    for (int i = 0; i < 4; ++i) {
        combs[i].line.assign(static_cast<size_t>(combMs[i] * size * rate / 10000.0) + 1, 0.0);
        combs[i].fb = 0.80;
        combs[i].damp = 0.3;
    }
    std::vector<AllPass> aps(2);
    for (int i = 0; i < 2; ++i) aps[i].line.assign(static_cast<size_t>(apMs[i] * rate / 10000.0) + 1, 0.0);
    const size_t n = buf.size();
    Buf wet(n);
    // For a loop, a first pass over the same input fills the delay lines, so the second pass hears
    // the end of the loop ring into its start. wet is overwritten by that second pass.
    for (int pass = loop ? 0 : 1; pass < 2; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (auto& c : combs) s += c.run(buf[i]);
            s *= 0.25;
            for (auto& a : aps) s = a.run(s);
            wet[i] = static_cast<float>(s);
        }
    }
    // A mix of 0 leaves the dry signal and 1 leaves only the wet.
    for (size_t i = 0; i < n; ++i) buf[i] = static_cast<float>(buf[i] * (1.0 - mix) + wet[i] * mix);
}

double peak_of(const Buf& b) {
    double p = 0.0;
    for (float v : b) p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

double rms_of(const Buf& b) {
    if (b.empty()) return 0.0;
    double s = 0.0;
    for (float v : b) s += static_cast<double>(v) * v;
    return std::sqrt(s / b.size());
}

void scale(Buf& b, double gain) {
    for (float& v : b) v = static_cast<float>(v * gain);
}

void scale_to_peak(Buf& b, double dbfs) {
    const double p = peak_of(b);
    // A silent buffer is left as it is.
    if (p > 0.0) scale(b, db_gain(dbfs) / p);
}

// Samples at or below knee pass unchanged. Above it, tanh squeezes the excess into the room left,
// so the level nears the ceiling but never passes it, and the sign is kept. ceiling must be above
// knee.
void soft_limit(Buf& b, double knee, double ceiling) {
    const double room = ceiling - knee;
    for (float& v : b) {
        const double a = std::fabs(v);
        if (a <= knee) continue;
        const double y = knee + room * dm::tanh((a - knee) / room);
        v = static_cast<float>(v < 0 ? -y : y);
    }
}

void fade_edges(Buf& b, size_t in, size_t out) {
    const size_t n = b.size();
    // These are linear ramps, and the first and last samples become 0.
    for (size_t i = 0; i < in && i < n; ++i) b[i] = static_cast<float>(b[i] * (double(i) / in));
    for (size_t i = 0; i < out && i < n; ++i) b[n - 1 - i] = static_cast<float>(b[n - 1 - i] * (double(i) / out));
}

// The K-weighting of ITU-R BS.1770 (a high shelf near 1.7 kHz, then a
// high-pass near 38 Hz), its coefficients worked out for `rate`.
double k_loudness(const Buf& b, double rate) {
    // tan(pi·x) is computed as the sine over the cosine of x/2 cycles.
    auto tan_pi = [](double x) { return dm::sin_cycles(x / 2.0) / dm::cos_cycles(x / 2.0); };
    Biquad shelf, hp;
    {
        // The shelf's corner frequency, Q and gain in dB, worked into coefficients by the bilinear
        // transform.
        const double k = tan_pi(1681.974450955533 / rate), q = 0.7071752369554196;
        const double vh = dm::pow(10.0, 3.999843853973347 / 20.0), vb = dm::pow(vh, 0.4996667741545416);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double k = tan_pi(38.13547087602444 / rate), q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        hp.b0 = 1.0, hp.b1 = -2.0, hp.b2 = 1.0;
        hp.a1 = 2.0 * (k * k - 1.0) / a0;
        hp.a2 = (1.0 - k / q + k * k) / a0;
    }
    double sum = 0.0;
    for (int pass = 0; pass < 2; ++pass)   // the first pass settles the filters, as if the loop had been playing
        for (float v : b) {
            const double y = hp.run(shelf.run(v));
            if (pass == 1) sum += y * y;
        }
    // The 1e-20 floor keeps the log finite on silence, which gives -0.691 + 10 × (-20) ≈ -200.7.
    // log10 is worked out as a ratio of dm logs.
    return -0.691 + 10.0 * dm::log(std::max(sum / double(b.size()), 1e-20)) / dm::log(10.0);
}

// Looks for the quietest step between frames near the loop's seam and rotates the buffer so the
// loop starts there.
void rotate_to_rest(Buf& b, int channels, size_t window) {
    const size_t frames = b.size() / static_cast<size_t>(channels);
    if (frames < 2) return;
    auto at = [&](size_t f) {   // how far from rest the step into frame f is
        double s = 0.0;
        const size_t prev = (f + frames - 1) % frames;
        for (int c = 0; c < channels; ++c)
            s += std::fabs(b[f * channels + c]) + std::fabs(b[prev * channels + c]);
        return s;
    };
    size_t best = 0;
    // Only frames within `reach` of the seam are tried, from both ends; half the length is the cap
    // so the two sides do not overlap.
    const size_t reach = std::min(window, frames / 2);
    for (size_t d = 0; d < reach; ++d)
        for (size_t f : {d, (frames - d) % frames})
            if (at(f) < at(best)) best = f;
    // best starts at frame 0, and a tie keeps the frame found first.
    std::rotate(b.begin(), b.begin() + static_cast<long>(best * channels), b.end());
}

void fade_frames(Buf& b, int channels, size_t in, size_t out) {
    const size_t frames = b.size() / static_cast<size_t>(channels);
    for (size_t f = 0; f < frames; ++f) {
        double g = 1.0;
        if (f < in) g = double(f) / in;
        // One gain is worked out per frame and applied to every channel. The first and last frames
        // get 0.
        if (frames - 1 - f < out) g = std::min(g, double(frames - 1 - f) / out);
        if (g < 1.0)
            for (int c = 0; c < channels; ++c) b[f * channels + c] = static_cast<float>(b[f * channels + c] * g);
    }
}
