// The measurements of the listening report: files read with the game's own
// WAV decoder, loudness (K-weighted, BS.1770) by libebur128, spectra by a
// plain FFT.
#pragma once

#include <string>
#include <vector>

#include "runtime/mixer_samples.h"

// A whole WAV file as float frames (interleaved), or false with a message.
bool read_wav(const std::string& path, Samples& out);
float sample(const Samples& s, size_t i);                 // sample i, -1..1
std::vector<float> mono(const Samples& s);                // the channels' mean

constexpr double SILENT = -70.0;                          // LUFS for "nothing there"
// Integrated loudness of frames [from, to) played at `rate` Hz (the file's
// own rate, or a pitch it is played at).
double integrated(const Samples& s, int rate, size_t from = 0, size_t to = 0);
// Loudness of every `window_ms` window in turn (non-overlapping), SILENT when quiet.
std::vector<double> windows(const Samples& s, int window_ms);
double max_short_term(const Samples& s);
// The loudest 400 ms (momentary loudness, 100 ms apart), a short sound
// counted with the silence after it: what a one-shot brings to the mix.
double max_momentary(const Samples& s);

// Share of the energy above `hz` (0..1), from the power spectrum.
double share_above(const std::vector<float>& x, int rate, double hz);
double centroid(const std::vector<float>& x, int rate);   // Hz
// A second-order high-pass (Butterworth) at `hz`.
std::vector<float> high_pass(const std::vector<float>& x, int rate, double hz);
