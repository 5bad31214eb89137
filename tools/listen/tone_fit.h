// What a resampler leaves beside a tone: the sine of a known frequency is
// fitted by least squares (its gain and phase are free), and whatever does
// not fit it (images, aliases, noise) is measured against it. Header-only:
// the mixer's tests and the listening report measure alike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tone_fit {

constexpr double PI = 3.14159265358979323846;

// The mean power of the best sine at `hz` in x[from, from + n), and of
// what is left once it is taken out.
struct Fit {
    double tone = 0, rest = 0;
};
inline Fit fit(const std::vector<float>& x, size_t from, size_t n, double hz, double rate) {
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (size_t i = from; i < from + n; ++i) {
        double w = 2 * PI * hz * static_cast<double>(i) / rate, s = std::sin(w), c = std::cos(w);
        ss += s * s, sc += s * c, cc += c * c, xs += x[i] * s, xc += x[i] * c;
    }
    double det = ss * cc - sc * sc;
    double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    Fit f;
    for (size_t i = from; i < from + n; ++i) {
        double w = 2 * PI * hz * static_cast<double>(i) / rate;
        double y = a * std::sin(w) + b * std::cos(w);
        f.tone += y * y;
        f.rest += (x[i] - y) * (x[i] - y);
    }
    f.tone /= static_cast<double>(n);
    f.rest /= static_cast<double>(n);
    return f;
}

// What is left beside the tone, in dB against the tone.
inline double rest_db(const std::vector<float>& x, size_t from, size_t n, double hz, double rate) {
    Fit f = fit(x, from, n, hz, rate);
    return 10 * std::log10(std::max(f.rest, 1e-30) / f.tone);
}

// The tone's own level against a sine of `amplitude`: the filter's gain there.
inline double gain_db(const std::vector<float>& x, size_t from, size_t n, double hz, double rate, double amplitude) {
    return 10 * std::log10(std::max(fit(x, from, n, hz, rate).tone, 1e-30) / (amplitude * amplitude / 2));
}

// The power of x[from, from + n) in dB against a sine of `amplitude`: for a
// tone pushed over the output's Nyquist frequency, all of it is alias.
inline double power_db(const std::vector<float>& x, size_t from, size_t n, double amplitude) {
    double e = 0;
    for (size_t i = from; i < from + n; ++i) e += static_cast<double>(x[i]) * x[i];
    return 10 * std::log10(std::max(e / static_cast<double>(n), 1e-30) / (amplitude * amplitude / 2));
}

}  // namespace tone_fit
