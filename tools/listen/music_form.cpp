#include "music_form.h"

#include <algorithm>
#include <cmath>

#include "fft.h"

namespace {
constexpr size_t BLOCK = 8192, HOP = 2048;
constexpr double SHORTEST_BAR_S = 1.2, LONGEST_BAR_S = 5.0;
// Two bars this alike in what they add to the key have the same harmony:
// the same chord again, under another melody, comes out at 0.95 or more;
// a chord that adds a seventh or moves its bass note, under 0.9.
constexpr double SAME_HARMONY = 0.9;
// A split into one more section must take this much off the bars' spread
// (dB squared, summed over the bars) and this share of it.
constexpr double NEW_SECTION_DB2 = 10, NEW_SECTION_SHARE = 0.35;
constexpr int MOST_SECTIONS = 6;
constexpr double HELD_QUANTILE = 0.3;  // a pitch class held in 70% of the bar's blocks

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

bool middle_in(const Blocks& b, int rate, size_t k, double from, double to) {
    const double hop = static_cast<double>(HOP) / rate, half = 0.5 * BLOCK / rate;
    const double mid = std::fmod(static_cast<double>(k) * hop + half, b.loopS);
    return mid >= from && mid < to;
}

// Each pitch class at the level it keeps through 70% of [from, to), in
// unit-length blocks: what sounds through most of the stretch (the chord).
// A melody's note lasts an eighth or a quarter of the bar and even one that
// comes back now and then sounds in under half of it; a median would let
// such a note through, and a busy melody would make bars of one chord look
// different.
Chroma held_between(const Blocks& b, int rate, double from, double to) {
    std::array<std::vector<double>, 12> per;
    for (size_t k = 0; k < b.chroma.size(); ++k) {
        if (!middle_in(b, rate, k, from, to)) continue;
        Chroma c = unit(b.chroma[k]);
        for (int i = 0; i < 12; ++i) per[i].push_back(c[i]);
    }
    Chroma out{};
    for (int i = 0; i < 12; ++i) {
        if (per[i].empty()) continue;
        const size_t at = static_cast<size_t>(HELD_QUANTILE * static_cast<double>(per[i].size()));
        std::nth_element(per[i].begin(), per[i].begin() + static_cast<long>(at), per[i].end());
        out[i] = per[i][at];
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
// What a bar sounds like apart from its chord: its level, the share of it
// in the bass (under 250 Hz), the middle (250 Hz..1 kHz) and the top (over
// 4 kHz), all in dB, and how often something strikes in the top. A
// section's players set these; its chords, which move within a register,
// hardly do.
using Texture = std::array<double, 5>;
// dB a strike per second counts as: little, since blocks a quarter second
// long blur strikes closer than that.
constexpr double STRIKE_DB = 1.0;
// A band holding under a thousandth of the bar is not heard beside the rest,
// so its share counts as this much however small: otherwise the reverb tail
// of a bass that has stopped, dying from -25 to -55 dB through a breakdown,
// would make its bars look further apart than a bass coming in does.
constexpr double UNHEARD_SHARE_DB = -30;

Texture texture_between(const Blocks& b, int rate, double from, double to) {
    std::array<double, 8> band{};
    int blocks = 0, strikes = 0;
    double before = 0;
    for (size_t k = 0; k < b.bands.size(); ++k) {
        if (!middle_in(b, rate, k, from, to)) continue;
        for (size_t i = 0; i < 8; ++i) band[i] += b.bands[k][i];
        const double high = b.bands[k][6] + b.bands[k][7];
        if (blocks++ > 0 && high > 2 * before) ++strikes;
        before = high;
    }
    const double all = band[0] + band[1] + band[2] + band[3] + band[4] + band[5] + band[6] + band[7] + 1e-12;
    auto db = [](double v) { return 10 * std::log10(v + 1e-12); };
    auto share = [&](double v) { return std::max(db(v / all), UNHEARD_SHARE_DB); };
    return {db(all / std::max(blocks, 1)), share(band[0] + band[1]), share(band[2] + band[3]),
            share(band[6] + band[7]), STRIKE_DB * strikes / std::max(to - from, 1e-9)};
}

// The spread of bars [from, from + n) (circular) about their mean texture:
// the sum of their squared distances from it, per feature.
double spread(const std::vector<Texture>& t, size_t from, size_t n) {
    Texture mean{};
    for (size_t i = 0; i < n; ++i)
        for (size_t f = 0; f < mean.size(); ++f) mean[f] += t[(from + i) % t.size()][f] / static_cast<double>(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        for (size_t f = 0; f < mean.size(); ++f) sum += std::pow(t[(from + i) % t.size()][f] - mean[f], 2);
    return sum / static_cast<double>(mean.size());
}

// The least total spread of the bars split into `k` runs of two bars or
// more, the first starting at bar `start`.
double best_split(const std::vector<Texture>& t, size_t start, int k) {
    const size_t n = t.size();
    const double none = 1e300;
    // cost[j][m]: the first j bars from `start` in m runs.
    std::vector<std::vector<double>> cost(n + 1, std::vector<double>(static_cast<size_t>(k) + 1, none));
    cost[0][0] = 0;
    for (size_t j = 2; j <= n; ++j)
        for (size_t m = 1; m <= static_cast<size_t>(k); ++m)
            for (size_t i = 0; i + 2 <= j; ++i)
                if (cost[i][m - 1] < none) cost[j][m] = std::min(cost[j][m], cost[i][m - 1] + spread(t, start + i, j - i));
    return cost[n][static_cast<size_t>(k)];
}

// Bars of one section share their players, so their textures lie close.
// One more section is heard when splitting the bars once more brings their
// spread about their sections' means down by a good part and by more than
// chords moving under one set of players do. The loop is circular, so a
// section may run over its end into its start.
int sections_of(const Blocks& b, int rate, int bars, double barS) {
    std::vector<Texture> t;
    for (int i = 0; i < bars; ++i) t.push_back(texture_between(b, rate, i * barS, (i + 1) * barS));
    int k = 1;
    double cost = spread(t, 0, t.size());
    for (; k < std::min(MOST_SECTIONS, bars / 2); ++k) {
        double next = 1e300;
        for (size_t start = 0; start < t.size(); ++start) next = std::min(next, best_split(t, start, k + 1));
        if (cost - next < NEW_SECTION_DB2 || next > (1 - NEW_SECTION_SHARE) * cost) break;
        cost = next;
    }
    return k;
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
    form.sections = sections_of(b, rate, form.bars, form.barSeconds);
    return form;
}
