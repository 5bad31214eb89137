// The sound files' own figures: what the ship loops tell apart and how loud
// they are across the pitch table, where files start and stop, the hit cue
// against the shots, and the music's stereo, brightness and loudness.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ship_kinds.h"
#include "listen.h"
#include "loop_features.h"
#include "music_form.h"
#include "measure.h"

namespace fs = std::filesystem;

namespace {


Samples from_mono(const std::vector<float>& x, int rate) {
    Samples s;
    s.channels = 1;
    s.rate = rate;
    s.frames = static_cast<int64_t>(x.size());
    s.pcmFloat = x;
    return s;
}

struct Loop {
    int rate = 0;
    double modulation = 0;  // Hz at the file's rate
    Family family = Family::Tonal;
    double pulses = 0, tone = 0;  // what the family was told by
    double centroid = 0;    // Hz at the file's rate
};

// Type t's loop: energy above 150 Hz at the lowest pitch, modulation, and
// its loudness at every pitch (plain and through a 150 Hz high-pass).
Loop ship_loop(const std::string& data, int t, std::vector<double>& plain, std::vector<double>& small) {
    Samples s;
    Loop loop;
    if (!read_wav(data + "/sounds/ships/" + std::to_string(t) + "/loop.wav", s)) return loop;
    std::vector<float> x = mono(s);
    loop.rate = s.rate;
    loop.modulation = modulation_hz(x, s.rate);
    loop.family = family_of(x, s.rate);
    loop.pulses = pulse_share(x, s.rate);
    loop.tone = tone_share(x);
    loop.centroid = centroid(x, s.rate);
    double lowest = 1;
    for (int r : SHIP_PITCH_RATES) {
        lowest = std::min(lowest, share_above(x, r, 150));
        plain.push_back(integrated(from_mono(x, r), r));
        small.push_back(integrated(from_mono(high_pass(x, r, 150), r), r));
    }
    char rate[32] = "none";
    if (loop.modulation > 0) std::snprintf(rate, sizeof rate, "%.1f Hz", loop.modulation);
    std::printf("  ship %d loop: %-6s (pulse share %.2f, tone share %.2f), modulation %-8s centroid %5.0f Hz "
                "(at %d Hz); %3.0f %% of energy above 150 Hz at the lowest pitch\n",
                t, family_name(loop.family), loop.pulses, loop.tone, rate, loop.centroid, s.rate, 100 * lowest);
    return loop;
}

// The least ratio of two figures that scale with the pitch a loop is played
// at (a rate, a centroid), over every pair of pitch-table rates; 0 when one
// of the two has none.
double least_ratio(double a, int rateA, double b, int rateB) {
    if (a <= 0 || b <= 0) return 0;
    double least = 1e9;
    for (int ra : SHIP_PITCH_RATES)
        for (int rb : SHIP_PITCH_RATES) {
            double x = a * ra / rateA, y = b * rb / rateB;
            least = std::min(least, std::max(x, y) / std::min(x, y));
        }
    return least;
}

// Every pair of types apart in rhythm (modulation rates >= 2x apart at every
// pair of pitches), register (centroids >= 1.5x apart at every pair) and
// timbre family; a pair must differ in two of the three.
void type_pairs(const Loop loops[6]) {
    std::printf("  pairs of types (least ratio over every pair of pitch-table rates; rhythm apart at >= 2,\n"
                "  register apart at >= 1.5; a pair needs two of rhythm, register, family):\n");
    int alike = 0;
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) {
            const Loop &x = loops[a], &y = loops[b];
            double rhythm = least_ratio(x.modulation, x.rate, y.modulation, y.rate);
            double reg = least_ratio(x.centroid, x.rate, y.centroid, y.rate);
            bool family = x.family != y.family;
            // A modulated loop and a steady one are apart in rhythm at any pitch.
            bool r = rhythm >= 2 || ((x.modulation > 0) != (y.modulation > 0));
            int apart = r + (reg >= 1.5) + family;
            if (apart < 2) ++alike;
            std::printf("    %d-%d: rhythm %5.2f%s  register %4.2f%s  family %-6s/%-6s%s  -> %d of 3%s\n", a, b,
                        rhythm, r ? "*" : " ", reg, reg >= 1.5 ? "*" : " ", family_name(x.family),
                        family_name(y.family), family ? "*" : " ", apart, apart < 2 ? "  TOO ALIKE" : "");
        }
    std::printf("  (* apart; rhythm 0.00: one of the two is not modulated) %d pair(s) too alike\n", alike);
}

void ships(const std::string& data) {
    Loop loops[6];
    std::vector<double> plain, small;
    for (int t = 1; t <= 5; ++t) loops[t] = ship_loop(data, t, plain, small);
    std::printf("  loop loudness spread over 5 types x 6 pitches: %.1f LU (%.1f LU through a 150 Hz high-pass)\n",
                spread(plain), spread(small));
    type_pairs(loops);
}

// A step from or to silence at the first and last frame, against the file's
// own 99th-percentile step between neighbouring frames.
void starts_and_stops(const std::string& data) {
    int files = 0, bad = 0;
    for (const auto& e : fs::recursive_directory_iterator(data + "/sounds")) {
        Samples s;
        if (e.path().extension() != ".wav" || !read_wav(e.path().string(), s)) continue;
        std::vector<float> x = mono(s);
        std::vector<float> steps;
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
        if (steps.empty()) continue;
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        float p99 = std::max(steps[steps.size() * 99 / 100], 1e-6f);
        float first = std::fabs(x.front()) / p99, last = std::fabs(x.back()) / p99;
        ++files;
        if (first > 3 || last > 3) {
            ++bad;
            std::printf("    %s: start %.1fx, end %.1fx its 99th-percentile step\n",
                        fs::relative(e.path(), data).c_str(), first, last);
        }
    }
    std::printf("  starts and stops: %d of %d files begin or end with a step over 3x their own "
                "99th-percentile step (the mixer fades those)\n", bad, files);
}

double file_loudness(const std::string& path) {
    Samples s;
    return read_wav(path, s) ? max_momentary(s) : SILENT;
}

void hits(const std::string& data) {
    double weak = file_loudness(data + "/sounds/laser/laser1.wav");
    double full = file_loudness(data + "/sounds/laser/laser5.wav");
    std::printf("  hit cue over the shot (loudest 400 ms of each file at full volume; the game plays the\n"
                "  hit at the ship's volume, the shot at full):\n   ");
    for (int t = 1; t <= 5; ++t) {
        double hit = file_loudness(data + "/sounds/ships/" + std::to_string(t) + "/hit.wav");
        std::printf(" ship %d: %+.1f dB over laser1, %+.1f over laser5;", t, hit - weak, hit - full);
    }
    std::printf("\n");
}

void music(const std::string& data) {
    for (const char* name : {"menu", "game1", "game", "gameover", "s1", "s2", "s3", "s4", "s5", "s6"}) {
        Samples s;
        if (!read_wav(data + "/sounds/music/" + name + ".wav", s)) continue;
        double mid = 0, side = 0;
        if (s.channels == 2)
            for (size_t f = 0; f < static_cast<size_t>(s.frames); ++f) {
                double l = sample(s, 2 * f), r = sample(s, 2 * f + 1);
                mid += (l + r) * (l + r) / 4, side += (l - r) * (l - r) / 4;
            }
        char stereo[32] = "mono";
        if (side > 0 && mid > 0) std::snprintf(stereo, sizeof stereo, "side %+.1f dB of mid", 10 * std::log10(side / mid));
        std::printf("  music %-8s %5.1f s at %d Hz: %s, centroid %5.0f Hz, %.1f LUFS\n", name,
                    s.frames / static_cast<double>(s.rate), s.rate, stereo, centroid(mono(s), s.rate),
                    integrated(s, s.rate));
        MusicForm form = music_form(mono(s), s.rate);
        std::printf("  %-14s %d bars of %.2f s, %d with a harmony of their own, %d section%s by their players\n", "",
                    form.bars, form.barSeconds, form.distinctBars, form.sections, form.sections == 1 ? "" : "s");
    }
}

}  // namespace

int files_report(const std::string& data) {
    std::printf("%s:\n", data.c_str());
    ships(data);
    starts_and_stops(data);
    hits(data);
    music(data);
    return 0;
}
