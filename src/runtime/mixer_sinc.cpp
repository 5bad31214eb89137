#include "runtime/mixer_sinc.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// The window's shape: a Kaiser beta of 6.8 puts its side lobes near -70 dB,
// a margin over 60 for the phase and coefficient rounding.
constexpr double BETA = 6.8;
constexpr double PI = 3.14159265358979323846;

double bessel_i0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < 1e-12 * sum) break;
    }
    return sum;
}

// The filter at distance t (source frames) from the position: a sinc cut at
// `cut` cycles per source frame under a window `half` frames wide either side.
// `i0Beta` is bessel_i0(BETA), the window's scale: computed once for all the
// taps, as the series is half the tables' building time (which the game
// waits for as it starts, several times longer in a browser).
double kernel_at(double t, double cut, double half, double i0Beta) {
    double u = t / half;
    if (u <= -1 || u >= 1) return 0;
    double x = 2 * cut * t;
    double sinc = std::fabs(x) < 1e-12 ? 1 : std::sin(PI * x) / (PI * x);
    return 2 * cut * sinc * bessel_i0(BETA * std::sqrt(1 - u * u)) / i0Beta;
}

// One row per phase, each summing to exactly 1 in Q14 so that every phase
// passes a constant alike (gains that differ by phase would modulate the
// sound with the step's pattern).
// The rows are read with aligned loads: the allocation is aligned to 16
// bytes and every row's taps are a multiple of 8 (16 bytes). WebAssembly's
// loads take any address (their alignment is a hint), and its `new` gives 8.
#ifndef __wasm__
static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);
#endif
std::vector<int16_t> build_rows(int taps, double maxStep) {
    std::vector<int16_t> rows(static_cast<size_t>(SINC_PHASES) * static_cast<size_t>(taps));
    const double cut = 0.5 / maxStep, half = taps / 2.0, i0Beta = bessel_i0(BETA);
    std::vector<double> h(static_cast<size_t>(taps));
    for (int p = 0; p < SINC_PHASES; ++p) {
        double phase = (p + 0.5) / SINC_PHASES;  // the middle of the fractions that pick this row
        double sum = 0;
        for (int k = 0; k < taps; ++k)
            sum += h[static_cast<size_t>(k)] = kernel_at(phase + half - 1 - k, cut, half, i0Beta);
        // Rounded with the error carried to the next tap: the rounding's
        // error then rises with frequency, and a low tone, where the ear
        // hears it best, meets almost none (rounded alone, 441 Hz gets
        // -77 dB of noise).
        int16_t* row = &rows[static_cast<size_t>(p) * static_cast<size_t>(taps)];
        double carry = 0;
        int total = 0, biggest = 0;
        for (int k = 0; k < taps; ++k) {
            carry += h[static_cast<size_t>(k)] / sum / SINC_UNIT;
            row[k] = static_cast<int16_t>(std::lround(carry));
            carry -= row[k];
            total += row[k];
            if (std::abs(row[k]) > std::abs(row[biggest])) biggest = k;
        }
        row[biggest] = static_cast<int16_t>(row[biggest] + (16384 - total));
    }
    return rows;
}

// The steps each stretched kernel is made for, and its taps: about 16 per
// output frame's worth of source, rounded up to the 8 the inner loop takes.
struct KernelShape {
    double maxStep;
    int taps;
};
constexpr std::array<KernelShape, 9> SHAPES = {{{1.0, 16}, {1.25, 24}, {1.5, 24}, {1.75, 32}, {2.0, 32},
                                        {2.5, 40}, {3.0, 48}, {3.5, 56}, {4.25, 72}}};
constexpr KernelShape LONG = {1.0, 32};

struct Tables {
    std::vector<int16_t> data[SHAPES.size() + 1];
    SincKernel kernels[SHAPES.size()];
    SincKernel longKernel;
};
Tables tables;
std::once_flag built;

SincKernel make(std::vector<int16_t>& store, const KernelShape& shape) {
    store = build_rows(shape.taps, shape.maxStep);
    SincKernel k;
    k.taps = shape.taps;
    k.maxStep = static_cast<uint64_t>(shape.maxStep * 4294967296.0);
    k.rows = store.data();
    return k;
}

}  // namespace

void sinc_init() {
    std::call_once(built, [] {
        for (size_t i = 0; i < SHAPES.size(); ++i) tables.kernels[i] = make(tables.data[i], SHAPES[i]);
        tables.longKernel = make(tables.data[SHAPES.size()], LONG);
    });
}

const SincKernel& sinc_for_step(uint64_t step) {
    for (const SincKernel& k : tables.kernels)
        if (step <= k.maxStep) return k;
    return tables.kernels[SHAPES.size() - 1];
}

const SincKernel& sinc_long() { return tables.longKernel; }
