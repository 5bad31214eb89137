// What tells two engine loops apart by ear, measured from the loop itself:
// the rate its loudness swells or pulses at, whether it is a tone, noise or
// a train of pulses, and where its energy sits. A loop is played over and
// over, so its envelope is taken as circular: the last millisecond runs on
// into the first.
#pragma once

#include <vector>

// The loop's envelope: mean magnitude per millisecond (circular).
std::vector<double> loop_envelope(const std::vector<float>& x, int rate);

// The fundamental rate (Hz, at `rate`) of the loop's amplitude modulation
// between 0.3 and 40 Hz, or 0 when its loudness does not move (a steady tone,
// noise whose grain is all that changes). Every envelope component that
// stands out must be a whole multiple of the answer, so a pulse train rich in
// harmonics gives its own rate, never a multiple or a fraction of it.
double modulation_hz(const std::vector<float>& x, int rate);

// Share of the loop's milliseconds (smoothed as for the rate) under a tenth of its loudest: a train of
// pulses with silence between them scores high, a tone with a swell low.
double pulse_share(const std::vector<float>& x, int rate);

// Share of each 4096-frame block's energy in its 16 strongest bins (median
// over the blocks): near 1 for a tone, well under for noise.
double tone_share(const std::vector<float>& x);

enum class Family { Tonal, Noisy, Pulsed };
Family family_of(const std::vector<float>& x, int rate);
const char* family_name(Family f);
