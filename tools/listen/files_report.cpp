// The sound files' own figures: what the ship loops tell apart and how loud
// they are across the pitch table, where files start and stop, the hit cue
// against the shots, and the music's stereo, brightness and loudness.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "listen.h"
#include "measure.h"

namespace fs = std::filesystem;

namespace {

const int PITCHES[6] = {22050, 33500, 44100, 55420, 65003, 75000};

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
    double lowest = 1;
    for (int r : PITCHES) {
        lowest = std::min(lowest, share_above(x, r, 150));
        plain.push_back(integrated(from_mono(x, r), r));
        small.push_back(integrated(from_mono(high_pass(x, r, 150), r), r));
    }
    std::printf("  ship %d loop: %4.0f %% of energy above 150 Hz (lowest over the pitch table), modulation %s",
                t, 100 * lowest, loop.modulation > 0 ? "" : "none\n");
    if (loop.modulation > 0) std::printf("%.1f Hz at %d Hz\n", loop.modulation, s.rate);
    return loop;
}

double spread(const std::vector<double>& v) {
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return *hi - *lo;
}

// The least ratio of two loops' modulation rates over every pair of pitches.
void rhythm_pairs(const Loop loops[6]) {
    std::printf("  modulation rate ratio, least over every pair of pitch-table rates:\n   ");
    for (int a = 1; a <= 5; ++a)
        for (int b = a + 1; b <= 5; ++b) {
            if (loops[a].modulation <= 0 || loops[b].modulation <= 0) {
                std::printf(" %d-%d: -", a, b);
                continue;
            }
            double least = 1e9;
            for (int ra : PITCHES)
                for (int rb : PITCHES) {
                    double ma = loops[a].modulation * ra / loops[a].rate, mb = loops[b].modulation * rb / loops[b].rate;
                    least = std::min(least, std::max(ma, mb) / std::min(ma, mb));
                }
            std::printf(" %d-%d: %.2f", a, b, least);
        }
    std::printf("   (-: one of the two has no modulation)\n");
}

void ships(const std::string& data) {
    Loop loops[6];
    std::vector<double> plain, small;
    for (int t = 1; t <= 5; ++t) loops[t] = ship_loop(data, t, plain, small);
    std::printf("  loop loudness spread over 5 types x 6 pitches: %.1f LU (%.1f LU through a 150 Hz high-pass)\n",
                spread(plain), spread(small));
    rhythm_pairs(loops);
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
