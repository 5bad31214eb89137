#include "music_form.h"

#include <algorithm>
#include <cmath>

#include "spectrum.h"

namespace {
constexpr size_t BLOCK = 8192, HOP = 2048;
constexpr double SHORTEST_BAR_S = 1.2, LONGEST_BAR_S = 5.0;
// Two bars this alike in what they add to the key have the same harmony:
// the same chord again, under another melody, comes out at 0.95 or more;
// a chord that adds a seventh or moves its bass note, under 0.9.
constexpr double SAME_HARMONY = 0.9;

Chroma unit(Chroma c) {
    double norm = 0;
    for (double v : c) norm += v * v;
    for (double& v : c) v = norm > 0 ? v / std::sqrt(norm) : 0.0;
    return c;
}

// Every block's pitch classes once, so bars and half-bars are sums of blocks.
struct Blocks {
    std::vector<Chroma> chroma;      // block k covers frames k*HOP .. k*HOP+BLOCK (circular)
    std::vector<std::array<double, 8>> bands;  // energy per octave band from 62.5 Hz
    double loopS = 0;                // the loop's length
};

int pitch_class(double hz) {
    int midi = static_cast<int>(std::lround(12 * std::log2(hz / 440.0))) + 69;
    return ((midi % 12) + 12) % 12;
}

Blocks blocks_of(const std::vector<float>& loop, int rate) {
    Blocks b;
    b.loopS = static_cast<double>(loop.size()) / rate;
    std::vector<float> x(loop);
    x.insert(x.end(), loop.begin(), loop.begin() + std::min(loop.size(), BLOCK));  // circular
    for (size_t at = 0; at < loop.size(); at += HOP) {
        std::vector<double> p = block_power(x, at, BLOCK);
        Chroma c{};
        std::array<double, 8> band{};
        for (size_t k = 1; k < p.size(); ++k) {
            double hz = static_cast<double>(k) * rate / BLOCK;
            if (hz >= 110 && hz <= 4000) c[static_cast<size_t>(pitch_class(hz))] += std::sqrt(p[k]);
            int octave = static_cast<int>(std::floor(std::log2(hz / 62.5)));
            if (octave >= 0 && octave < 8) band[static_cast<size_t>(octave)] += p[k];
        }
        b.chroma.push_back(c);
        b.bands.push_back(band);
    }
    return b;
}

// The sum of the blocks whose middle lies in [from, to) seconds (circular).
// The median over [from, to) of each pitch class in unit-length blocks:
// what sounds through most of the stretch (the chord), not a passing note.
Chroma held_between(const Blocks& b, int rate, double from, double to) {
    std::array<std::vector<double>, 12> per;
    const double hop = static_cast<double>(HOP) / rate, half = 0.5 * BLOCK / rate;
    for (size_t k = 0; k < b.chroma.size(); ++k) {
        double mid = std::fmod(static_cast<double>(k) * hop + half, b.loopS);
        if (mid < from || mid >= to) continue;
        Chroma c = unit(b.chroma[k]);
        for (int i = 0; i < 12; ++i) per[i].push_back(c[i]);
    }
    Chroma out{};
    for (int i = 0; i < 12; ++i) {
        if (per[i].empty()) continue;
        std::nth_element(per[i].begin(), per[i].begin() + per[i].size() / 2, per[i].end());
        out[i] = per[i][per[i].size() / 2];
    }
    return out;
}

Chroma chroma_between(const Blocks& b, int rate, double from, double to) {
    Chroma sum{};
    const double hop = static_cast<double>(HOP) / rate, half = 0.5 * BLOCK / rate;
    const double loop = b.loopS;
    for (size_t k = 0; k < b.chroma.size(); ++k) {
        double mid = std::fmod(static_cast<double>(k) * hop + half, loop);
        double a = std::fmod(from + loop, loop), z = a + (to - from);
        if ((mid >= a && mid < z) || mid + loop < z)
            for (int c = 0; c < 12; ++c) sum[c] += b.chroma[k][c];
    }
    return sum;
}

// How sharply the pitch classes change at the lines of a grid of `bars`
// bars shifted by `offset` seconds: half a bar before against half a bar
// after, on average.
double change_at(const Blocks& b, int rate, int bars, double offset) {
    const double bar = b.loopS / bars;
    double sum = 0;
    for (int i = 0; i < bars; ++i) {
        double at = i * bar + offset;
        sum += 1 - similarity(chroma_between(b, rate, at - bar / 2, at), chroma_between(b, rate, at, at + bar / 2));
    }
    return sum / bars;
}

// Chords change on the bar line and hold through the bar. The true grid
// has its changes on its lines and none half a bar off them; a grid twice
// as coarse has them in both places, one twice as fine on only half its
// lines. So the grid whose lines change most against its middles.
int bars_of(const Blocks& b, int rate) {
    int bars = 0;
    double best = 0;
    for (int n = 1; b.loopS / n >= SHORTEST_BAR_S; ++n) {
        if (b.loopS / n > LONGEST_BAR_S) continue;
        double contrast = change_at(b, rate, n, 0) - change_at(b, rate, n, b.loopS / n / 2);
        if (contrast > best) best = contrast, bars = n;
    }
    return bars;
}

// Each bar's held pitch classes (unit length) less the loop's mean: what the
// bar's harmony adds to the key every bar shares.
std::vector<Chroma> bar_harmonies(const Blocks& b, int rate, int bars, double barS) {
    std::vector<Chroma> out;
    Chroma mean{};
    for (int i = 0; i < bars; ++i) {
        out.push_back(unit(held_between(b, rate, i * barS, (i + 1) * barS)));
        for (int k = 0; k < 12; ++k) mean[k] += out.back()[k] / bars;
    }
    for (Chroma& c : out)
        for (int k = 0; k < 12; ++k) c[k] -= mean[k];
    return out;
}
}  // namespace

double similarity(const Chroma& a, const Chroma& b) {
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < 12; ++i) ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

Chroma chroma(const std::vector<float>& x, int rate, size_t from, size_t to) {
    std::vector<float> part(x.begin() + static_cast<long>(std::min(from, x.size())),
                            x.begin() + static_cast<long>(std::min(to, x.size())));
    Blocks b = blocks_of(part, rate);
    Chroma sum{};
    for (const Chroma& c : b.chroma)
        for (int i = 0; i < 12; ++i) sum[i] += c[i];
    return sum;
}

MusicForm music_form(const std::vector<float>& x, int rate) {
    MusicForm form;
    if (x.size() < BLOCK) return form;
    Blocks b = blocks_of(x, rate);
    const double loopS = b.loopS;
    form.bars = bars_of(b, rate);
    if (form.bars == 0) return form;
    form.barSeconds = loopS / form.bars;
    std::vector<Chroma> seen;
    for (const Chroma& c : bar_harmonies(b, rate, form.bars, form.barSeconds))
        if (std::none_of(seen.begin(), seen.end(), [&](const Chroma& s) { return similarity(s, c) >= SAME_HARMONY; }))
            seen.push_back(c);
    form.distinctBars = static_cast<int>(seen.size());
    return form;
}
