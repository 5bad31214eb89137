// Maths that gives the same bits on every machine: the sound files must be
// byte-identical from build to build, and libm's sin/exp may differ in the
// last bit between versions. Plain IEEE double arithmetic only.
#pragma once

#include <cmath>

namespace dm {

constexpr double PI = 3.14159265358979323846;

double sin_cycles(double cycles);   // sin(2*pi*cycles)
double cos_cycles(double cycles);   // cos(2*pi*cycles)
double exp(double x);
double log(double x);               // x > 0
double pow(double base, double e);  // base > 0
double tanh(double x);
inline double floor(double x) { return std::floor(x); }   // exact everywhere

}  // namespace dm
