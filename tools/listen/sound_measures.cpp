/*
 * Turns mixer sample buffers into plain float signals, one channel or all channels averaged, and
 * takes figures from them. These are peak and RMS levels, a loop's seam, shares and centroid of a
 * 4096-point power spectrum, single-frequency powers by the Goertzel recurrence, an envelope
 * rhythm, a two-biquad K-weighted loudness, and percentiles of the figures. sample is the one
 * reader of the interleaved buffer; the spectral and loop measures take the vectors mono or
 * channel return, with the rate passed alongside. No state is kept between calls.
 */
#include "sound_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "fft.h"

// 16-bit values are divided by 32768, so -32768 maps to exactly -1 and 32767 to just under 1. i
// indexes the interleaved buffer: frame times channels, plus channel.
float sample(const Samples& s, size_t i) { return s.is_float() ? s.pcmFloat[i] : s.pcm16[i] / 32768.0f; }

std::vector<float> mono(const Samples& s) {
    std::vector<float> m(static_cast<size_t>(s.frames));
    for (size_t f = 0; f < m.size(); ++f) {
        float sum = 0;
        for (int c = 0; c < s.channels; ++c) sum += sample(s, f * s.channels + c);
        m[f] = sum / s.channels;
    }
    return m;
}

std::vector<float> channel(const Samples& s, int ch) {
    std::vector<float> out(static_cast<size_t>(s.frames));
    for (size_t f = 0; f < out.size(); ++f) out[f] = sample(s, f * s.channels + static_cast<size_t>(ch));
    return out;
}

double peak(const Samples& s) {
    double p = 0.0;
    const size_t n = static_cast<size_t>(s.frames * s.channels);
    for (size_t i = 0; i < n; ++i) p = std::max(p, std::fabs(double(sample(s, i))));
    return p;
}

// The 1e-9 floor keeps silence finite: an amplitude of 0 reads as -180 dB rather than minus
// infinity.
double amplitude_db(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

double rms(const std::vector<float>& x, size_t from, size_t to) {
    // Clipping `to` makes the default SIZE_MAX mean "through the last sample"; an empty or
    // reversed range gives 0 instead of dividing by zero.
    to = std::min(to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

Seam seam(const std::vector<float>& x) {
    std::vector<double> steps;
    for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(double(x[i]) - x[i - 1]));
    // nth_element only partly sorts, enough to place the step at index size*99/100; with 1000
    // steps that is index 990 in ascending order.
    auto at = steps.begin() + static_cast<long>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    // The jump is the wrap from last to first, the one step a looping play adds that `steps` does
    // not hold.
    return {std::fabs(double(x.front()) - x.back()), *at};
}

namespace {
// Bin k of the spectrum stands for k*rate/4096 Hz, about 10.8 Hz apart at 44100 Hz.
constexpr size_t N = 4096;
std::vector<double> power(const std::vector<float>& x) { return power_spectrum(x, N); }

// The power of x at `hz` over its whole length (Goertzel), unscaled.
double line_power(const std::vector<float>& x, double hz, double rate) {
    // c is 2cos(omega) at hz; after the recurrence runs over every sample, the last two states
    // give the squared DFT magnitude at hz alone.
    const double c = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0, s2 = 0.0;
    for (double v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1, s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}
}  // namespace

double share_above(const std::vector<float>& x, int rate, double hz) {
    std::vector<double> p = power(x);
    double all = 0, above = 0;
    // Bin 0, the DC offset, is left out of both sums, so a constant offset shifts neither the
    // share nor the centroid.
    for (size_t k = 1; k < p.size(); ++k) {
        all += p[k];
        // Above means strictly above the bin's centre: at 44100 Hz and hz 1000, bin 92 (about 990
        // Hz) is below and bin 93 (about 1001 Hz) above.
        if (k * static_cast<double>(rate) / N > hz) above += p[k];
    }
    return all > 0 ? above / all : 0.0;
}

double centroid(const std::vector<float>& x, int rate) {
    std::vector<double> p = power(x);
    double all = 0, moment = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        all += p[k];
        moment += p[k] * k * static_cast<double>(rate) / N;
    }
    return all > 0 ? moment / all : 0.0;
}

std::vector<float> high_pass(const std::vector<float>& x, int rate, double hz) {
    // w is the prewarped tan(pi*hz/rate) of the bilinear transform, and q = 1/sqrt(2) gives the
    // Butterworth shape, -3 dB at hz; the 1, -2, 1 numerator puts a zero at DC.
    double w = std::tan(std::numbers::pi * hz / rate), q = std::sqrt(0.5), norm = 1 / (1 + w / q + w * w);
    double b0 = norm, b1 = -2 * norm, b2 = norm, a1 = 2 * (w * w - 1) * norm, a2 = (1 - w / q + w * w) * norm;
    std::vector<float> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double v = b0 * x[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x[i], y2 = y1, y1 = v;
        y[i] = static_cast<float>(v);
    }
    return y;
}

double share_below(const std::vector<float>& x, double hz, int rate) {
    const double n = double(x.size());
    double total = 0.0, mean = 0.0;
    for (double v : x) total += v * v, mean += v;
    // By Parseval, the DC bin holds sum^2/n, and each bin below hz adds 2|X_k|^2/n, counting its
    // mirrored negative-frequency bin, so low/total is the share of the sum of squares.
    double low = mean * mean / n;
    // Bins lie rate/n apart: a one-second loop at 44100 Hz with hz 100 sums bins 1 to 99.
    for (int k = 1; k < hz * n / rate; ++k) low += 2.0 * line_power(x, k * double(rate) / n, rate) / n;
    return low / total;
}

double strongest_hz(const std::vector<float>& x, int rate) {
    double best = 0.0, bestHz = 0.0;
    // Candidates are 200, 205, 210 Hz and so on below rate/4; strict > keeps the lower of equal
    // peaks, and silence returns 0.
    for (double hz = 200.0; hz < rate / 4.0; hz += 5.0) {
        const double p = line_power(x, hz, rate);
        if (p > best) best = p, bestHz = hz;
    }
    return bestHz;
}

double rhythm_hz(const std::vector<float>& x, int rate) {
    // a is the pole of a one-pole low-pass cornered at 60 Hz; e1 and e2 cascade two of them over
    // |x|.
    const double a = std::exp(-2.0 * std::numbers::pi * 60.0 / rate);
    std::vector<double> env;
    double e1 = 0.0, e2 = 0.0;
    // The first pass only settles the smoothers; the envelope is read on the second, one value
    // every 100 samples.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < x.size(); ++i) {
            e1 = a * e1 + (1.0 - a) * std::fabs(double(x[i]));
            e2 = a * e2 + (1.0 - a) * e1;
            if (pass && i % 100 == 0) env.push_back(e2);
        }
    const double seconds = double(x.size()) / rate;
    double best = 0.0, bestHz = 0.0;
    // k is whole cycles per loop, so a 2 s loop tries 0.5, 1, 1.5 ... 60 Hz; k 0, the envelope's
    // mean, is never tried.
    for (int k = 1; k / seconds <= 60.0; ++k) {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < env.size(); ++i)
            sum += env[i] * std::polar(1.0, -2.0 * std::numbers::pi * k * double(i) / double(env.size()));
        if (std::abs(sum) > best) best = std::abs(sum), bestHz = k / seconds;
    }
    return bestHz;
}

namespace {
// A biquad section, direct form I.
struct Biquad {
    // State carries between run calls, so one instance must see the samples in order.
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double v) {
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = v, y2 = y1, y1 = y;
        return y;
    }
};
}  // namespace

double k_loudness(const std::vector<float>& x, double rate) {
    double k = std::tan(std::numbers::pi * 1681.974450955533 / rate), q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    Biquad shelf{(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    // k, q and a0 are reused for the second stage, the high-pass.
    k = std::tan(std::numbers::pi * 38.13547087602444 / rate), q = 0.5003270373238773, a0 = 1.0 + k / q + k * k;
    Biquad hp{1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    double sum = 0.0;
    // Energy is summed only on the second pass, which starts from the filter state the loop's end
    // left.
    for (int pass = 0; pass < 2; ++pass)
        for (double v : x) {
            const double y = hp.run(shelf.run(v));
            if (pass) sum += y * y;
        }
    return -0.691 + 10.0 * std::log10(sum / double(x.size()));
}

// v is taken by value so sorting leaves the caller's set alone. For {1,2,3,4} at p 0.5, at = 1.5:
// Ranked gives 2, Between 2.5.
double percentile(std::vector<double> v, double p, Quantile how) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    double at = p * static_cast<double>(v.size() - 1);
    size_t k = static_cast<size_t>(at);
    // At p 1, k is the last index with no neighbour above, so both ways return the largest.
    if (how == Quantile::Ranked || k + 1 >= v.size()) return v[k];
    return v[k] + (at - static_cast<double>(k)) * (v[k + 1] - v[k]);
}

double spread(const std::vector<double>& v) {
    if (v.empty()) return NAN;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}
