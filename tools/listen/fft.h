// The plain FFT the listening report's spectra are made with.
#pragma once

#include <complex>
#include <vector>

// In place, radix 2: the size must be a power of two.
void fft(std::vector<std::complex<double>>& a);
// The power spectrum of x averaged over Hann-windowed blocks of `n` (a power
// of two), bins 0..n/2; a signal shorter than a block is padded with silence.
std::vector<double> power_spectrum(const std::vector<float>& x, size_t n);
// One Hann-windowed block of `n` from x at `at` (padded past the end), as power bins 0..n/2.
std::vector<double> block_power(const std::vector<float>& x, size_t at, size_t n);
