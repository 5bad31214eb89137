/*
 * Computes power spectra by averaging over Hann-windowed blocks. block_power windows one block,
 * padding with zeros past the end of the signal, transforms it in place with fft, and keeps the
 * squared magnitudes of bins 0..n/2. power_spectrum adds those bins up over consecutive whole
 * blocks.
 */
#include "fft.h"

#include <cmath>
#include <numbers>

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reordering: j carries i's reversed bits, incremented from the top bit down; for
    // n=8, i=1,2,3 give j=4,2,6.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        // Twiddle e^(-2πi/len); each butterfly pairs k with k+len/2.
        std::complex<double> w(std::cos(-2 * std::numbers::pi / len), std::sin(-2 * std::numbers::pi / len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk(1);
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

std::vector<double> block_power(const std::vector<float>& x, size_t at, size_t n) {
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < n; ++i)
        a[i] = (at + i < x.size() ? x[at + i] : 0.0f) * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
    fft(a);
    std::vector<double> p(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) p[k] = std::norm(a[k]);
    return p;
}

std::vector<double> power_spectrum(const std::vector<float>& x, size_t n) {
    std::vector<double> p(n / 2 + 1, 0.0);
    // The max runs at least one block, so a signal shorter than n is measured zero-padded rather
    // than skipped.
    for (size_t at = 0; at + n <= std::max(x.size(), n); at += n) {
        std::vector<double> b = block_power(x, at, n);
        for (size_t k = 0; k <= n / 2; ++k) p[k] += b[k];
    }
    return p;
}
