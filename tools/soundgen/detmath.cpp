#include "detmath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace dm {

// sin(theta) for |theta| <= pi/2 by its Taylor series to theta^15: the error
// there is below 1e-10, far under what 16-bit samples can show.
static double sin_near(double t) {
    const double t2 = t * t;
    double s = -1.0 / 1307674368000.0;          // -1/15!, then Horner inwards
    s = 1.0 / 6227020800.0 + t2 * s;
    s = -1.0 / 39916800.0 + t2 * s;
    s = 1.0 / 362880.0 + t2 * s;
    s = -1.0 / 5040.0 + t2 * s;
    s = 1.0 / 120.0 + t2 * s;
    s = -1.0 / 6.0 + t2 * s;
    s = 1.0 + t2 * s;
    return t * s;
}

double sin_cycles(double cycles) {
    double r = cycles - std::floor(cycles);     // 0 <= r < 1
    // Fold to -1/4 .. 1/4 of a cycle using the sine's symmetries.
    if (r > 0.75) r -= 1.0;
    else if (r > 0.25) r = 0.5 - r;
    return sin_near(r * 2.0 * PI);
}

double cos_cycles(double cycles) { return sin_cycles(cycles + 0.25); }

double exp(double x) {
    if (x < -700.0) return 0.0;
    if (x > 700.0) x = 700.0;
    const double LN2 = 0.69314718055994530942;
    const double k = std::floor(x / LN2 + 0.5);
    const double r = x - k * LN2;               // |r| <= ln2/2: 13 terms reach double precision
    double s = 1.0 / 6227020800.0;              // 1/13!, then Horner outwards
    s = 1.0 / 479001600.0 + r * s;
    s = 1.0 / 39916800.0 + r * s;
    s = 1.0 / 3628800.0 + r * s;
    s = 1.0 / 362880.0 + r * s;
    s = 1.0 / 40320.0 + r * s;
    s = 1.0 / 5040.0 + r * s;
    s = 1.0 / 720.0 + r * s;
    s = 1.0 / 120.0 + r * s;
    s = 1.0 / 24.0 + r * s;
    s = 1.0 / 6.0 + r * s;
    s = 0.5 + r * s;
    s = 1.0 + r * s;
    s = 1.0 + r * s;
    // 2^k built from its bits: exact, and cheaper than ldexp. k is within the
    // normal range here (|x| <= 700).
    const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(k) + 1023) << 52;
    double scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return s * scale;
}

double log(double x) {
    int e = 0;
    double m = std::frexp(x, &e);               // x = m * 2^e, 0.5 <= m < 1
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        e -= 1;
    }
    // log(m) = 2 atanh(s), s = (m-1)/(m+1), |s| < 0.172
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double term = s, sum = 0.0;
    for (int n = 1; n <= 31; n += 2) {
        sum += term / n;
        term *= s2;
    }
    return 2.0 * sum + e * 0.69314718055994530942;
}

double pow(double base, double e) { return exp(e * log(base)); }

double tanh(double x) {
    if (x > 20.0) return 1.0;
    if (x < -20.0) return -1.0;
    const double e2 = exp(2.0 * x);
    return (e2 - 1.0) / (e2 + 1.0);
}

}  // namespace dm
