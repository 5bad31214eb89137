// The measurements of the listening report: files read with the game's own
// WAV decoder, loudness (K-weighted, BS.1770) by libebur128; the measures
// that need no meter are in sound_measures.h.
#pragma once

#include <string>
#include <vector>

#include "runtime/mixer_samples.h"
#include "sound_measures.h"

// A whole WAV file as float frames (interleaved), or false with a message.
bool read_wav(const std::string& path, Samples& out);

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
