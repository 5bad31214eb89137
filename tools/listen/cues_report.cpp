// What a player must hear in play, from a render and its trace: the engines
// through the music and through everything else, a kill's explosion over
// its shot, the duck's shape under status reports, and the endless phase
// against the stages. The layers come from replaying the trace (replay.h):
// each engine alone, the music alone, the whole game bus undimmed.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "fft.h"
#include "listen.h"
#include "measure.h"
#include "replay.h"
#include "runtime/sound_laws.h"
#include "sound_trace.h"
#include "speech_spans.h"

namespace {

constexpr int RATE = 48000;
// Offsets in ms turn into frame indices by multiplying by this; 48000 / 1000 divides exactly, so
// 100 ms is 4800 frames and 400 ms is 19200.
constexpr int FPM = RATE / 1000;   // frames per ms
constexpr int64_t BLOCK_MS = 100;  // the masking blocks
// With 4096 points at 48 kHz each bin is about 11.7 Hz wide, so the lowest third-octave band
// (about 44.5 to 56.1 Hz around 50 Hz) holds just one bin, at 46.9 Hz.
constexpr size_t FFT_N = 4096;

// An empty tail always matches; "a/loop.wav" ends with "/loop.wav".
bool ends_with(const std::string& s, const char* tail) {
    std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
bool is_engine(const std::string& p) { return p.find("ships/") != std::string::npos && ends_with(p, "/loop.wav"); }
bool is_music(const std::string& p) { return p.find("sounds/music/") != std::string::npos; }
bool is_destroy(const std::string& p) { return ends_with(p, "/destroy.wav"); }
// "laser/laser" is 11 characters, so p[at + 11] is the one right after it: "laser/laser2.wav"
// counts as a shot, "laser/laser.wav" does not. Only the first occurrence is looked at.
bool is_shot(const std::string& p) {
    size_t at = p.find("laser/laser");
    return at != std::string::npos && at + 11 < p.size() && std::isdigit(static_cast<unsigned char>(p[at + 11]));
}

// Powers at or under 1e-20 give -200 dB, the same value the formula reaches at 1e-20, so log10
// never sees zero.
double db(double power) { return power > 1e-20 ? 10.0 * std::log10(power) : -200.0; }
// NAN for an empty list, so a report with nothing to count prints nan rather than a misleading 0
// %.
double share(const std::vector<double>& v, bool (*ok)(double)) {
    if (v.empty()) return NAN;
    return 100.0 * static_cast<double>(std::count_if(v.begin(), v.end(), ok)) / static_cast<double>(v.size());
}

// One channel of interleaved stereo over [from, from + n) frames.
std::vector<float> channel(const std::vector<float>& x, size_t from, size_t n, int ch) {
    // Frames past the end of x stay 0, so a block that runs off the render is zero-padded to n.
    std::vector<float> out(n, 0.0f);
    for (size_t i = 0; i < n && 2 * (from + i) + 1 < x.size(); ++i) out[i] = x[2 * (from + i) + static_cast<size_t>(ch)];
    return out;
}
// Frames past the end are left out of the sum rather than read.
double energy(const std::vector<float>& x, size_t from, size_t n, int ch) {
    double e = 0;
    for (size_t i = from; i < from + n && 2 * i + 1 < x.size(); ++i) e += double(x[2 * i + ch]) * x[2 * i + ch];
    return e;
}
// a is read from frame `from` on, b from its own start: b is a block already cut out, and the
// result is a's block with it taken away. Missing samples on either side count as 0.
std::vector<float> minus(const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t n) {
    std::vector<float> out(2 * n, 0.0f);
    for (size_t i = 0; i < 2 * n; ++i) {
        size_t k = 2 * from + i;
        out[i] = (k < a.size() ? a[k] : 0.0f) - (i < b.size() ? b[i] : 0.0f);
    }
    return out;
}

// Power in each band of a Hann-windowed block: third octaves 50 Hz..16 kHz,
// or octaves 63 Hz..16 kHz.
std::vector<double> bands(const std::vector<float>& x, double per_octave) {
    // Centres step by 2^(1/3) from 50 Hz (26 bands, the last near 16.1 kHz) or by 2^1 from 63 Hz
    // (63, 126, ... 16128 Hz: 9 bands), each spanning half a step either side of its centre.
    std::vector<double> p = block_power(x, 0, FFT_N), out;
    for (double centre = per_octave == 3 ? 50.0 : 63.0; centre < 17000.0; centre *= std::pow(2.0, 1.0 / per_octave)) {
        double lo = centre * std::pow(2.0, -0.5 / per_octave), hi = centre * std::pow(2.0, 0.5 / per_octave);
        double sum = 0;
        // Starting at k = 1 keeps the DC bin out of every band.
        for (size_t k = 1; k < p.size(); ++k) {
            double f = static_cast<double>(k) * RATE / FFT_N;
            if (f >= lo && f < hi) sum += p[k];
        }
        out.push_back(sum);
    }
    return out;
}
// Masked: no band where the cue sounds reaches the masker's level there.
bool masked(const std::vector<double>& cue, const std::vector<double>& by) {
    // A band where the cue has at most 1e-9 cannot make it heard, so a cue that is silent in every
    // band counts as masked; both vectors come from bands() and have the same length.
    for (size_t b = 0; b < cue.size(); ++b)
        if (cue[b] > 1e-9 && cue[b] >= by[b]) return false;
    return true;
}

double loudness(const std::vector<float>& stereo, size_t from, size_t n) {
    // A fresh state for each call; the callers pass 400 ms, a single gating block of the
    // integrated measure. Frames past the end of the input are fed as zeros.
    ebur128_state* st = ebur128_init(2, RATE, EBUR128_MODE_I);
    std::vector<float> part(2 * n, 0.0f);
    for (size_t i = 0; i < 2 * n && 2 * from + i < stereo.size(); ++i) part[i] = stereo[2 * from + i];
    ebur128_add_frames_float(st, part.data(), n);
    double l = SILENT;
    ebur128_loudness_global(st, &l);
    ebur128_destroy(&st);
    // Silence that the gate throws out comes back as -inf and is turned into SILENT, as is
    // anything under it.
    return std::isfinite(l) && l > SILENT ? l : SILENT;
}

// The value a handle's volume (pan, rate) had at each call, to read it back at any ms.
struct ValueAt {
    std::vector<std::pair<int64_t, int>> steps;
    int initial = 100;
    int at(int64_t ms) const {
        int v = initial;
        for (const auto& s : steps) {
            if (s.first > ms) break;
            v = s.second;
        }
        return v;
    }
};

struct Render {
    std::string data;
    std::vector<SoundCall> calls;
    std::map<uint64_t, std::string> paths;
    std::vector<SoundPlay> plays;
    // game and speech are the rendered stems made interleaved stereo; all and music are replays
    // starting at 0 ms, so frame ms * FPM of any of them is the same moment.
    std::vector<float> game, speech, all, music;  // stems, and the replayed layers
    std::vector<Utterance> heard;
    int64_t endMs = 0;
};

// The music playing at `ms`: the endless phase is the one whose game music is game.wav.
enum class Phase { Other, Stages, Endless };
Phase phase_at(const Render& r, double s) {
    Phase p = Phase::Other;
    for (const SoundPlay& play : r.plays) {
        // The plays are taken to be in start order: the scan stops at the first one that starts
        // after s, and the last music still sounding then decides the phase.
        if (play.at_s > s) break;
        // A negative until_s means the music is still playing; one that ended at or before s is
        // passed over.
        if (!is_music(data_path("", play.path).substr(1)) || (play.until_s >= 0 && play.until_s <= s)) continue;
        std::string path = data_path("", play.path);
        p = ends_with(path, "/game.wav") ? Phase::Endless : ends_with(path, "/game1.wav") ? Phase::Stages : Phase::Other;
    }
    return p;
}
bool speaking(const Render& r, double from_s, double to_s) {
    // Spans that only touch at an end do not count as overlapping.
    for (const Utterance& u : r.heard)
        if (u.from_s < to_s && u.to_s > from_s) return true;
    return false;
}

struct EngineFigures {
    // Each block adds 1 or 0, so the share of entries over 0.5 is the percentage masked.
    std::vector<double> farMusic, farRest, nearMusic, nearRest;  // 1: masked, 0: heard, per block
    std::vector<double> farTwin;        // 1: a louder engine of the same file and rate plays, per far block
    std::vector<double> nearOverMusic;  // dB, 400 ms windows in stage play, no speech
};

// Every engine's play span and its volume, pan and rate over time.
struct Engine {
    // -1 stays in from when the engine is never played.
    int64_t from = -1, to = -1;
    ValueAt vol, pan, hz;
};
using Engines = std::map<uint64_t, Engine>;

Engines engines_of(const Render& r) {
    Engines es;
    for (const auto& [h, p] : r.paths)
        if (is_engine(p)) {
            // Volume starts at 100, while pan and rate start at 0 until a call sets them.
            es[h].pan.initial = 0;
            es[h].hz.initial = 0;
        }
    for (const SoundCall& c : r.calls) {
        auto it = es.find(c.handle);
        if (it == es.end()) continue;
        Engine& e = it->second;
        // Only the first play sets from; a stop or free counts only after a play, and the last one
        // wins.
        if (c.event == "sound_play") e.from = e.from < 0 ? c.ms : e.from;
        else if ((c.event == "sound_stop" || c.event == "sound_free") && e.from >= 0) e.to = c.ms;
        else if (c.event == "sound_volume") e.vol.steps.push_back({c.ms, std::atoi(c.arg.c_str())});
        else if (c.event == "sound_pan") e.pan.steps.push_back({c.ms, std::atoi(c.arg.c_str())});
        else if (c.event == "sound_frequency") e.hz.steps.push_back({c.ms, std::atoi(c.arg.c_str())});
    }
    for (auto& [h, e] : es)
        if (e.from >= 0 && e.to < e.from) e.to = r.endMs;
    return es;
}

// Whether engine h has a louder twin in `ear` at `ms`.
bool twin_at(const Render& r, const Engines& es, uint64_t h, int64_t ms, int ear) {
    std::vector<Sounding> voices;
    size_t own = 0;
    for (const auto& [k, e] : es) {
        // Only engines sounding at ms, with from <= ms < to, go in, each with its volume, pan and
        // rate at that moment; own is h's place among them.
        if (e.from < 0 || ms < e.from || ms >= e.to) continue;
        if (k == h) own = voices.size();
        voices.push_back({r.paths.at(k), e.vol.at(ms), e.pan.at(ms), e.hz.at(ms)});
    }
    return louder_twin(voices, own, ear);
}

void weigh_engine(Render& r, Replay& rp, uint64_t h, const Engines& es, EngineFigures& f) {
    const ValueAt& vol = es.at(h).vol;
    int64_t from = es.at(h).from, to = es.at(h).to;
    if (from < 0) return;
    // The start is rounded up to a whole block, 1234 ms becoming 1300 ms, so the blocks fall on
    // the same 100 ms grid as the other engines'.
    from = (from + BLOCK_MS - 1) / BLOCK_MS * BLOCK_MS;
    if (to - from < BLOCK_MS) return;
    // h is rendered alone from the rounded start, so frame 0 of e is ms = from, while the
    // full-length layers are indexed from 0 ms (g).
    std::vector<float> e = rp.render([h](uint64_t x) { return x == h; }, from, to);
    for (int64_t ms = from; ms + BLOCK_MS <= to; ms += BLOCK_MS) {
        int v = vol.at(ms);
        // Far means volume 10 to 24 and near 50 or more; volumes under 10 and from 25 to 49 are
        // left out.
        bool far = v >= 10 && v <= 24, near = v >= 50;
        if (!far && !near) continue;
        size_t at = static_cast<size_t>((ms - from) * FPM), n = static_cast<size_t>(BLOCK_MS * FPM);
        // The ear is the channel where the engine is louder in this block, the left one on a tie;
        // a block silent in that ear is skipped.
        int ear = energy(e, at, n, 0) >= energy(e, at, n, 1) ? 0 : 1;
        if (energy(e, at, n, ear) < 1e-12) continue;
        size_t g = static_cast<size_t>(ms * FPM);
        std::vector<double> cue = bands(channel(e, at, n, ear), 3);
        std::vector<double> mus = bands(channel(r.music, g, n, ear), 3);
        // Everything else is the whole undimmed replay minus this engine's own block, so it holds
        // the music as well as the other sounds.
        std::vector<float> rest = minus(r.all, std::vector<float>(e.begin() + 2 * at, e.begin() + 2 * (at + n)), g, n);
        std::vector<double> oth = bands(channel(rest, 0, n, ear), 3);
        (far ? f.farMusic : f.nearMusic).push_back(masked(cue, mus));
        (far ? f.farRest : f.nearRest).push_back(masked(cue, oth));
        if (far) f.farTwin.push_back(twin_at(r, es, h, ms, ear));
    }
    // Loudness of a near engine against the music, 400 ms windows in stage play with no speech.
    for (int64_t ms = from; ms + 400 <= to; ms += 400) {
        // Volume is checked at the first and last ms of the 400 ms window only, and the phase at
        // its start.
        if (vol.at(ms) < 50 || vol.at(ms + 399) < 50 || phase_at(r, ms / 1000.0) != Phase::Stages) continue;
        if (speaking(r, ms / 1000.0, (ms + 400) / 1000.0)) continue;
        double le = loudness(e, static_cast<size_t>((ms - from) * FPM), 400 * FPM);
        double lm = loudness(r.music, static_cast<size_t>(ms * FPM), 400 * FPM);
        // The figure is the engine's loudness minus the music's, in LU, for windows where both are
        // above SILENT.
        if (le > SILENT && lm > SILENT) f.nearOverMusic.push_back(le - lm);
    }
}

void engines_report(Render& r, Replay& rp) {
    Engines es = engines_of(r);
    EngineFigures f;
    for (const auto& [h, e] : es) weigh_engine(r, rp, h, es, f);
    // Entries over 0.5 are the ones pushed as 1, masked.
    auto masked_share = [](const std::vector<double>& v) { return share(v, [](double x) { return x > 0.5; }); };
    std::printf("  engines masked (100 ms blocks with no third-octave band of the engine at the masker's level):\n"
                "    far ships (volume 10-24), %zu blocks: by the music %5.1f %%, by everything else %5.1f %%\n"
                "    near ships (volume >= 50), %zu blocks: by the music %5.1f %%, by everything else %5.1f %%\n",
                f.farMusic.size(), masked_share(f.farMusic), masked_share(f.farRest), f.nearMusic.size(),
                masked_share(f.nearMusic), masked_share(f.nearRest));
    std::printf("    far ships with a louder twin (the same file at the same rate, louder in that ear), "
                "masked whatever the file: %5.1f %%\n",
                masked_share(f.farTwin));
    std::printf("    a ship at volume >= 50 over the music in stage play, no speech (%zu windows of 400 ms): "
                "median %+.1f dB, 10th pct %+.1f dB, >= +3 dB in %.0f %%\n",
                f.nearOverMusic.size(), percentile(f.nearOverMusic, 0.5), percentile(f.nearOverMusic, 0.1),
                share(f.nearOverMusic, [](double d) { return d >= 3.0; }));
}

// Each kill of a ship at volume >= 25 against the shot of the same moment,
// both rendered alone over their first 400 ms: the explosion's strongest
// octave, and the loudest momentary loudness of each.
void kills_report(Render& r, Replay& rp) {
    // Indexed by Phase as an int: 0 other, 1 stages, 2 endless.
    std::vector<double> octave[3], moment[3];  // by phase
    for (const SoundPlay& kill : r.plays) {
        if (!is_destroy(data_path("", kill.path)) || kill.volume < 25) continue;
        const SoundPlay* shot = nullptr;
        for (const SoundPlay& p : r.plays)
            if (is_shot(data_path("", p.path)) && p.at_s <= kill.at_s && p.at_s >= kill.at_s - 0.05) shot = &p;
        if (!shot) continue;
        int64_t ms = std::llround(kill.at_s * 1000);
        uint64_t hk = 0, hs = 0;
        for (const SoundCall& c : r.calls) {
            if (c.event != "sound_play") continue;
            // Handles are found by matching the sound_play calls at the same rounded ms; when
            // several match, the last one wins.
            if (c.ms == ms && is_destroy(r.paths[c.handle])) hk = c.handle;
            if (c.ms == std::llround(shot->at_s * 1000) && is_shot(r.paths[c.handle])) hs = c.handle;
        }
        if (!hk || !hs) continue;
        std::vector<float> k = rp.render([hk](uint64_t x) { return x == hk; }, ms, ms + 400);
        // The shot is rendered over the same 400 ms as the kill, from the kill's moment, not from
        // the shot's own start.
        std::vector<float> s = rp.render([hs](uint64_t x) { return x == hs; }, ms, ms + 400);
        std::vector<double> kb = bands(channel(k, 0, FFT_N, 0), 1), sb = bands(channel(s, 0, FFT_N, 0), 1);
        std::vector<double> kb1 = bands(channel(k, 0, FFT_N, 1), 1), sb1 = bands(channel(s, 0, FFT_N, 1), 1);
        // Left and right band powers are added, so the comparison is of the two channels together.
        for (size_t b = 0; b < kb.size(); ++b) kb[b] += kb1[b], sb[b] += sb1[b];
        size_t top = static_cast<size_t>(std::max_element(kb.begin(), kb.end()) - kb.begin());
        int ph = static_cast<int>(phase_at(r, kill.at_s));
        // The kill's strongest octave decides the band; the figure is how far the kill stands over
        // the shot in that octave, in dB.
        octave[ph].push_back(db(kb[top]) - db(sb[top]));
        moment[ph].push_back(loudness(k, 0, 400 * FPM) - loudness(s, 0, 400 * FPM));
    }
    const char* names[3] = {"other", "stages", "endless"};
    // Only the stages and the endless phase are printed.
    for (int ph = 1; ph < 3; ++ph)
        std::printf("  kills (volume >= 25) over their shot, %s: %zu kills, in its own octave median %+.1f dB, "
                    ">= +6 dB in %.0f %%; momentary loudness median %+.1f LU, >= -3 LU in %.0f %%\n",
                    names[ph], octave[ph].size(), percentile(octave[ph], 0.5),
                    share(octave[ph], [](double d) { return d >= 6.0; }), percentile(moment[ph], 0.5),
                    share(moment[ph], [](double d) { return d >= -3.0; }));
}

// The duck as the game bus's level against the same bus replayed undimmed,
// in 10 ms blocks: under each status report, its first 100 ms against the
// rest, and how far it swings through the words (50 ms blocks).
double ratio_db(const Render& r, size_t from, size_t n) {
    double g = energy(r.game, from, n, 0) + energy(r.game, from, n, 1);
    double a = energy(r.all, from, n, 0) + energy(r.all, from, n, 1);
    // Blocks where the undimmed bus has under 1e-8 energy per frame (4.8e-6 for a 10 ms block of
    // 480 frames) give NAN and drop out, rather than showing a deep duck in silence.
    return a > 1e-8 * static_cast<double>(n) ? db(g / a) : NAN;
}

void duck_report(const Render& r) {
    std::vector<double> onset, swing, depth;
    for (const Utterance& u : r.heard) {
        // The 0.3 s floor keeps to - from - RATE / 10 from going below zero, and leaves at least
        // 200 ms after the first 100 ms.
        if (!u.status || u.to_s - u.from_s < 0.3) continue;
        size_t from = static_cast<size_t>(u.from_s * RATE), to = static_cast<size_t>(u.to_s * RATE);
        double first = ratio_db(r, from, RATE / 10), rest = ratio_db(r, from + RATE / 10, to - from - RATE / 10);
        if (std::isnan(first) || std::isnan(rest)) continue;
        // Positive onset means the first 100 ms is dimmed less than the rest of the words.
        onset.push_back(first - rest);
        depth.push_back(rest);
        double lo = INFINITY, hi = -INFINITY;
        // The swing is measured in 50 ms blocks (2400 frames) after the first 100 ms; if none has
        // a level, lo stays above hi and nothing is pushed.
        for (size_t f = from + RATE / 10; f + RATE / 20 <= to; f += RATE / 20) {
            double d = ratio_db(r, f, RATE / 20);
            if (std::isnan(d)) continue;
            lo = std::min(lo, d), hi = std::max(hi, d);
        }
        if (hi >= lo) swing.push_back(hi - lo);  // a steady duck swings 0 dB
    }
    size_t blocks = 0, ducked = 0;
    // Over the whole render, a 10 ms block (480 frames) counts as ducked when the game bus is more
    // than 1 dB under its undimmed replay.
    for (size_t f = 0; f + RATE / 100 <= r.game.size() / 2; f += RATE / 100) {
        double d = ratio_db(r, f, RATE / 100);
        if (std::isnan(d)) continue;
        ++blocks;
        ducked += d < -1.0;
    }
    std::printf("  duck under status reports (%zu): depth median %.1f dB; first 100 ms against the rest median %+.1f dB, "
                "worst %+.1f dB; swing in the words median %.1f dB, worst %.1f dB; play time ducked %.1f %%\n",
                onset.size(), percentile(depth, 0.5), percentile(onset, 0.5), percentile(onset, 0.0),
                percentile(swing, 0.5), percentile(swing, 1.0), blocks ? 100.0 * ducked / blocks : NAN);
}

// Loudness of the mix in the stages against the endless phase, the loudest
// short-term of the endless phase, and the buses' true peaks before the limiter.
void phases_report(const Render& r, const Samples& mix) {
    ebur128_state* ph[3];
    // One meter for each phase; each 100 ms block of the mix goes to the phase at its start.
    for (auto& s : ph) s = ebur128_init(2, RATE, EBUR128_MODE_S | EBUR128_MODE_I);
    std::vector<float> block(2 * RATE / 10);
    double topEndless = SILENT;
    size_t fed[3] = {0, 0, 0};
    for (size_t f = 0; f + RATE / 10 <= static_cast<size_t>(mix.frames); f += RATE / 10) {
        int p = static_cast<int>(phase_at(r, static_cast<double>(f) / RATE));
        for (size_t i = 0; i < block.size(); ++i) block[i] = sample(mix, 2 * f + i);
        ebur128_add_frames_float(ph[p], block.data(), RATE / 10);
        double st = SILENT;
        // The short-term value is read only once the endless meter has had 30 blocks, 3 s, so its
        // 3 s window is full.
        if (++fed[p] >= 30 && p == 2 && ebur128_loudness_shortterm(ph[p], &st) == EBUR128_SUCCESS && std::isfinite(st))
            topEndless = std::max(topEndless, st);
    }
    double l[3] = {SILENT, SILENT, SILENT};
    for (int p = 1; p < 3; ++p) ebur128_loudness_global(ph[p], &l[p]);
    // The seconds of each phase say what its loudness weighs: a game that
    // reaches the endless phase as the render ends has a second of it.
    std::printf("  stages %.1f LUFS (%.0f s), endless %.1f LUFS (%.0f s; %+.1f LU), endless short-term max %.1f LUFS\n",
                l[1], fed[1] / 10.0, l[2], fed[2] / 10.0, l[2] - l[1], topEndless);
    for (auto& s : ph) ebur128_destroy(&s);
    auto true_peaks = [](const std::vector<float>& x, double limit, double& worst) {
        ebur128_state* st = ebur128_init(2, RATE, EBUR128_MODE_TRUE_PEAK);
        size_t n = 0, over = 0;
        worst = 0;
        // In 10 ms blocks, the previous true peak is the peak of the block just added; a block is
        // over when either channel passes the limit.
        for (size_t f = 0; f + RATE / 100 <= x.size() / 2; f += RATE / 100, ++n) {
            ebur128_add_frames_float(st, x.data() + 2 * f, RATE / 100);
            double a = 0, b = 0;
            ebur128_prev_true_peak(st, 0, &a);
            ebur128_prev_true_peak(st, 1, &b);
            worst = std::max({worst, a, b});
            over += std::max(a, b) > limit;
        }
        ebur128_destroy(&st);
        // This gives the percentage of blocks at or under the limit, and worst the highest linear
        // peak seen.
        return n ? 100.0 * static_cast<double>(n - over) / static_cast<double>(n) : NAN;
    };
    double gameTop = 0, speechTop = 0;
    // 10^(-1/20), about 0.891, is -1 dBTP.
    double under = true_peaks(r.game, std::pow(10.0, -1.0 / 20), gameTop);
    true_peaks(r.speech, 1.0, speechTop);
    // Peaks are floored at 1e-9 (-180 dB) before the log.
    std::printf("  before the limiter: game bus <= -1 dBTP in %.2f %% of 10 ms blocks (top %+.1f dBTP); "
                "speech bus top %+.1f dBTP\n", under, 20 * std::log10(std::max(gameTop, 1e-9)),
                20 * std::log10(std::max(speechTop, 1e-9)));
}

std::vector<float> interleaved(const Samples& s) {
    std::vector<float> out(static_cast<size_t>(s.frames) * 2);
    for (size_t f = 0; f < static_cast<size_t>(s.frames); ++f)
        for (int c = 0; c < 2; ++c) out[2 * f + c] = sample(s, f * s.channels + (s.channels == 2 ? c : 0));
    return out;
}

}  // namespace

int cues_report(const std::string& data, const std::string& prefix, const std::string& trace) {
    Render r;
    r.data = data;
    Samples mix, game, speech;
    // Returns 1 when any of the three renders, or the plays in the trace, cannot be read;
    // otherwise 0 after all four reports are printed.
    if (!read_wav(prefix + ".wav", mix) || !read_wav(prefix + "-game.wav", game) ||
        !read_wav(prefix + "-speech.wav", speech) || !sound_plays(trace, r.plays))
        return 1;
    r.calls = sound_calls(trace);
    r.paths = loaded_paths(r.calls);
    r.game = interleaved(game);
    r.speech = interleaved(speech);
    // The end is taken from the game stem, truncated to whole ms: 480047 frames give 10000 ms.
    r.endMs = game.frames / FPM;
    r.heard = utterances(mono(speech), speech.rate, speech_calls(trace));
    Replay rp(data, r.calls);
    r.all = rp.render([](uint64_t) { return true; }, 0, r.endMs);
    // paths has to be filled before this replay, whose filter looks up each handle's path.
    r.music = rp.render([&r](uint64_t h) { return is_music(r.paths[h]); }, 0, r.endMs);
    std::printf("%s: what a player must hear\n", prefix.c_str());
    engines_report(r, rp);
    kills_report(r, rp);
    duck_report(r);
    phases_report(r, mix);
    return 0;
}
