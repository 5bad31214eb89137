// A hit on a ship that survives against the shot that made it, as the render
// played them: the trace gives each hit cue and the player's shot that
// started in the same moment, with the volume, pan and pitch each was played
// at; the files give their sound. Weighed in the hit cue's own band (the
// octave around its strongest frequency as played), where it has to be heard
// through the shot.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "listen.h"
#include "measure.h"
#include "runtime/sound_laws.h"
#include "sound_trace.h"
#include "fft.h"

namespace {

constexpr double WINDOW_S = 0.4;     // the hit cue's length, near enough
constexpr double TOGETHER_S = 0.05;  // a shot this close before the hit made it

bool is_hit(const std::string& path) { return path.size() > 8 && path.compare(path.size() - 8, 8, "/hit.wav") == 0; }
// laser1..laser5.wav, the shot at each level (not the charge's sound).
bool is_shot(const std::string& path) {
    size_t at = path.find("laser/laser");
    return at != std::string::npos && at + 11 < path.size() && std::isdigit(static_cast<unsigned char>(path[at + 11]));
}

// What one play puts out: the file's first WINDOW_S as played (its samples
// taken at `hz` a second), and the power the volume and pan leave it.
struct Played {
    std::vector<float> x;
    int rate = 0;
    double gain2 = 0;  // mean of the two channels' squared amplitude
};

bool played(const std::string& data, const SoundPlay& p, Played& out) {
    Samples s;
    if (!read_wav(data_path(data, p.path), s)) return false;
    out.rate = p.hz > 0 ? p.hz : s.rate;
    out.x = mono(s);
    out.x.resize(static_cast<size_t>(WINDOW_S * out.rate), 0.0f);
    ChannelGains g = channel_gains(volume_attenuation(p.volume), pan_attenuation(p.pan));
    out.gain2 = (g.left * g.left + g.right * g.right) / 2.0;
    return true;
}

double strongest_hz(const Played& p) {
    std::vector<double> s = power_spectrum(p.x, 4096);
    size_t k = static_cast<size_t>(std::max_element(s.begin() + 1, s.end()) - s.begin());
    return static_cast<double>(k) * p.rate / 4096;
}

// Mean power between lo and hi Hz over the window.
double band_power(const Played& p, double lo, double hi) {
    double sum = 0;
    for (float v : p.x) sum += static_cast<double>(v) * v;
    double share = share_above(p.x, p.rate, lo) - share_above(p.x, p.rate, hi);
    return p.gain2 * sum / static_cast<double>(p.x.size()) * std::max(share, 0.0);
}

}  // namespace

int hits_report(const std::string& data, const std::string& trace) {
    std::vector<SoundPlay> plays;
    if (!sound_plays(trace, plays)) return 1;
    std::vector<double> over;
    char worst[256] = "";
    for (size_t i = 0; i < plays.size(); ++i) {
        if (!is_hit(plays[i].path)) continue;
        const SoundPlay* shot = nullptr;
        for (size_t j = i; j-- > 0 && plays[i].at_s - plays[j].at_s <= TOGETHER_S;)
            if (is_shot(plays[j].path)) shot = &plays[j];
        for (size_t j = i + 1; !shot && j < plays.size() && plays[j].at_s == plays[i].at_s; ++j)
            if (is_shot(plays[j].path)) shot = &plays[j];
        Played hit, fire;
        if (!shot || !played(data, plays[i], hit) || !played(data, *shot, fire)) continue;
        double f = strongest_hz(hit), lo = f / std::sqrt(2.0), hi = f * std::sqrt(2.0);
        double h = band_power(hit, lo, hi), s = band_power(fire, lo, hi);
        if (h <= 0) continue;
        over.push_back(s > 0 ? 10 * std::log10(h / s) : 99.0);
        if (over.back() <= *std::min_element(over.begin(), over.end()))
            std::snprintf(worst, sizeof worst, "%.1f s, %s at volume %d and %d Hz, band %.0f Hz", plays[i].at_s,
                          plays[i].path.c_str(), plays[i].volume, hit.rate, f);
    }
    if (over.empty()) {
        std::printf("  hit over the coinciding shot: no hit on a surviving ship in this render\n");
        return 0;
    }
    std::printf("  hit over the coinciding shot, in the octave around the hit's strongest frequency as played:\n"
                "    %zu hits, median %+.1f dB, worst %+.1f dB (%s), %.0f %% at 6 dB or more\n", over.size(),
                percentile(over, 0.5, Quantile::Between), percentile(over, 0.0, Quantile::Between), worst,
                100.0 * std::count_if(over.begin(), over.end(), [](double d) { return d >= 6; }) / over.size());
    return 0;
}
