#include "loop_features.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <complex>
#include <numeric>

#include "fft.h"

namespace {
constexpr double LOWEST_HZ = 0.3, HIGHEST_HZ = 40.0;
constexpr int SMOOTH_MS = 8;           // under a 40 Hz period; above a low tone's
constexpr double MOVES = 0.1;          // swing of a tenth of the mean: the loudness moves
constexpr double STANDS_OUT = 0.3;     // a component this share of the strongest counts

// The envelope smoothed over SMOOTH_MS (circular), so a low carrier's own
// ripple and a noise's grain fall out and the modulation stays.
std::vector<double> smoothed(const std::vector<double>& env) {
    const size_t m = env.size();
    std::vector<double> out(m, 0.0);
    for (size_t j = 0; j < m; ++j) {
        for (int k = 0; k < SMOOTH_MS; ++k) out[j] += env[(j + m - SMOOTH_MS / 2 + k) % m];
        out[j] /= SMOOTH_MS;
    }
    return out;
}

// Swing of the envelope's component k cycles per loop, as a share of its mean.
double depth(const std::vector<double>& env, double mean, size_t k) {
    std::complex<double> sum = 0;
    const double w = -2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(env.size());
    for (size_t j = 0; j < env.size(); ++j) sum += env[j] * std::polar(1.0, w * static_cast<double>(j));
    return 2 * std::abs(sum) / static_cast<double>(env.size()) / mean;
}
}  // namespace

std::vector<double> loop_envelope(const std::vector<float>& x, int rate) {
    const size_t n = x.size();
    const size_t m = std::max<size_t>(1, static_cast<size_t>(std::llround(n * 1000.0 / rate)));
    std::vector<double> env(m, 0.0);
    for (size_t j = 0; j < m && n > 0; ++j) {
        size_t from = j * n / m, to = std::max((j + 1) * n / m, from + 1);
        for (size_t i = from; i < to && i < n; ++i) env[j] += std::fabs(x[i]);
        env[j] /= static_cast<double>(to - from);
    }
    return env;
}

// The loop's components fall on whole cycles per loop; the fundamental is
// the greatest common divisor of those that stand out.
double modulation_hz(const std::vector<float>& x, int rate) {
    std::vector<double> env = smoothed(loop_envelope(x, rate));
    const double seconds = static_cast<double>(x.size()) / rate;
    const double mean = std::accumulate(env.begin(), env.end(), 0.0) / static_cast<double>(env.size());
    if (mean <= 0 || seconds <= 0) return 0;
    const size_t lo = std::max<size_t>(1, static_cast<size_t>(std::ceil(LOWEST_HZ * seconds)));
    const size_t hi = std::min(static_cast<size_t>(HIGHEST_HZ * seconds), env.size() / 2);
    std::vector<double> d(hi + 1, 0.0);
    for (size_t k = lo; k <= hi; ++k) d[k] = depth(env, mean, k);
    const double strongest = *std::max_element(d.begin(), d.end());
    if (strongest < MOVES) return 0;
    size_t g = 0;
    for (size_t k = lo; k <= hi; ++k)
        if (d[k] >= STANDS_OUT * strongest) g = std::gcd(g, k);
    if (static_cast<double>(g) < LOWEST_HZ * seconds)  // no common rate in range: the strongest swing
        g = static_cast<size_t>(std::max_element(d.begin(), d.end()) - d.begin());
    return static_cast<double>(g) / seconds;
}

// The top is the envelope's 99th percentile: a noise's single loudest
// millisecond would put a steady noise's troughs under a tenth of it.
double pulse_share(const std::vector<float>& x, int rate) {
    std::vector<double> env = smoothed(loop_envelope(x, rate));
    if (env.empty()) return 0;
    std::vector<double> sorted(env);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() * 99 / 100), sorted.end());
    const double top = sorted[sorted.size() * 99 / 100];
    const auto quiet = std::count_if(env.begin(), env.end(), [&](double e) { return e < 0.1 * top; });
    return static_cast<double>(quiet) / static_cast<double>(env.size());
}

double tone_share(const std::vector<float>& x) {
    constexpr size_t N = 4096, STRONGEST = 16;
    std::vector<double> shares;
    for (size_t at = 0; at == 0 || at + N <= x.size(); at += N) {
        std::vector<double> p = block_power(x, at, N);
        const double all = std::accumulate(p.begin() + 1, p.end(), 0.0);
        std::partial_sort(p.begin() + 1, p.begin() + 1 + STRONGEST, p.end(), std::greater<double>());
        if (all > 0) shares.push_back(std::accumulate(p.begin() + 1, p.begin() + 1 + STRONGEST, 0.0) / all);
    }
    if (shares.empty()) return 0;
    std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
    return shares[shares.size() / 2];
}

// Pulses first: a train of noise bursts is heard as its rhythm before its grain.
Family family_of(const std::vector<float>& x, int rate) {
    if (pulse_share(x, rate) >= 0.25) return Family::Pulsed;
    return tone_share(x) >= 0.6 ? Family::Tonal : Family::Noisy;
}

const char* family_name(Family f) {
    return f == Family::Tonal ? "tonal" : f == Family::Noisy ? "noisy" : "pulsed";
}
