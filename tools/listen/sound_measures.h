// The measures of a sound that need no loudness meter: its samples and
// channels, levels, a loop's seam, its spectrum's centroid and shares, its
// strongest line and rhythm, and an ungated K-weighted loudness; and the
// percentiles and spread the reports take of their figures. Shared by the
// listening report and the data tests; sums are kept in double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/mixer_samples.h"

float sample(const Samples& s, size_t i);                 // sample i, -1..1
std::vector<float> mono(const Samples& s);                // the channels' mean
std::vector<float> channel(const Samples& s, int ch);     // one channel
double peak(const Samples& s);                            // the largest magnitude, any channel
double amplitude_db(double amplitude);                    // 20 log10, floored at -180 dB
double rms(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX);

// The step from the last sample back to the first, against the steps inside
// the sound (their 99th percentile): a loop clicks when its seam jumps
// further than nearly every step within it.
struct Seam {
    double jump, typical;
};
Seam seam(const std::vector<float>& x);

// Share of the energy above `hz` (0..1), from the power spectrum.
double share_above(const std::vector<float>& x, int rate, double hz);
double centroid(const std::vector<float>& x, int rate);   // Hz, power-weighted
// A second-order high-pass (Butterworth) at `hz`.
std::vector<float> high_pass(const std::vector<float>& x, int rate, double hz);

// The share of a loop's power below `hz`, from its exact spectrum: a loop is
// periodic, so the DFT bins over its whole length have no leakage (Goertzel).
double share_below(const std::vector<float>& x, double hz, int rate);
// The frequency of a sound's strongest spectral line, over its whole length
// (Goertzel, in 5 Hz steps from 200 Hz to a quarter of the rate).
double strongest_hz(const std::vector<float>& x, int rate);
// The strongest rate (0.5 to 60 Hz) at which a loop's loudness rises and
// falls: its envelope (|x| smoothed under 60 Hz) sampled at 441 Hz, then a DFT.
double rhythm_hz(const std::vector<float>& x, int rate);
// Ungated K-weighted loudness (ITU-R BS.1770) of a loop played at `rate`:
// a high shelf near 1.7 kHz, then a high-pass near 38 Hz, run over the loop
// twice so the filters have settled as in a loop that has been playing.
double k_loudness(const std::vector<float>& x, double rate);

// The figure at `p` (0..1) through a set of figures, NAN for none. Ranked:
// the one at rank p (n - 1) rounded down, always one of the set; Between:
// linear between the two nearest, so the median of two is their mean.
enum class Quantile { Ranked, Between };
double percentile(std::vector<double> v, double p, Quantile how = Quantile::Ranked);
// The range of a set of figures; NAN for none (a data tree with no files to
// measure), rather than reading past an empty set.
double spread(const std::vector<double>& v);
