// The figures of one seeded render: clipping and loudness of the mix, and
// speech against the game, second by second, from the two bus stems.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "listen.h"
#include "measure.h"

namespace {

// One call of the speech service from the trace: a text asked for (a status
// report or not: the keys S, H and L) or a stop.
struct Spoken {
    double at_s;
    bool status;
};

std::vector<Spoken> spoken(const std::string& trace) {
    std::vector<Spoken> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(" speech_");
        if (at == std::string::npos) continue;
        bool stop = line.compare(at, 13, " speech_stop") == 0 && line.size() == at + 12;
        if (!stop && line.compare(at, 14, " speech_speak ") != 0) continue;
        std::string text = stop ? "" : line.substr(at + 14);
        bool status = text.rfind("\"Ships killed:", 0) == 0 || text.rfind("\"Your health:", 0) == 0 ||
                      text.find(" ships landed\"") != std::string::npos;
        out.push_back({std::stod(line.substr(0, at)) / 1000.0, status});
    }
    return out;
}

constexpr double BLOCK_S = 0.4;

// A stretch where the speech stem really sounds, and whether what sounds
// is a status report.
struct Utterance {
    double from_s, to_s;
    bool status;
};

// The speech stem is sounding in 10 ms steps (over -60 dBFS); the pauses
// between words and phrases (up to 300 ms, as long as the duck holds and a
// little more) do not end an utterance, a call of the speech service does:
// what follows it is another text. A window counts as speech only inside
// one utterance, so one that catches silence before the voice starts or
// after it ends, or that straddles a stop, is no speech-second.
std::vector<Utterance> utterances(const Samples& speech, const std::vector<Spoken>& calls) {
    constexpr double STEP_S = 0.010, GAP_S = 0.300;
    const size_t step = static_cast<size_t>(speech.rate * STEP_S);
    std::vector<Utterance> out;
    size_t next = 0;     // the first call not yet passed
    bool status = false;  // what the last call asked for
    bool split = false;   // a call since the last sounding step
    for (size_t f = 0; f + step <= static_cast<size_t>(speech.frames); f += step) {
        double sum = 0;
        for (size_t i = f * speech.channels; i < (f + step) * speech.channels; ++i) sum += sample(speech, i) * sample(speech, i);
        double at = f / static_cast<double>(speech.rate);
        for (; next < calls.size() && calls[next].at_s <= at + STEP_S; ++next, split = true) status = calls[next].status;
        if (sum / (step * speech.channels) < 1e-6) continue;  // -60 dBFS
        if (!out.empty() && !split && at - out.back().to_s <= GAP_S) out.back().to_s = at + STEP_S;
        else out.push_back({at, at + STEP_S, status});
        split = false;
    }
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * (v.size() - 1))];
}

void print_speech(const char* what, const std::vector<double>& over) {
    size_t loud = static_cast<size_t>(std::count_if(over.begin(), over.end(), [](double d) { return d >= 10.0; }));
    std::printf("  speech over game, %-15s %5.0f s  median %+6.1f dB  5th pct %+6.1f dB  >= 10 dB: %5.1f %%\n", what,
                over.size() * BLOCK_S, percentile(over, 0.5), percentile(over, 0.05),
                over.empty() ? 0.0 : 100.0 * loud / over.size());
}

size_t clipped(const Samples& mix) {
    size_t n = 0;
    for (size_t i = 0; i < static_cast<size_t>(mix.frames) * mix.channels; ++i)
        if (std::fabs(sample(mix, i)) >= 0.999f) ++n;
    return n;
}

}  // namespace

// Speech and game are weighed in momentary windows (400 ms, as BS.1770's
// momentary loudness): a window counts as speech when it lies inside one
// utterance and the speech stem in it is within 10 LU of the speech's
// integrated loudness (the relative gate of BS.1770), so a window that only
// catches the edge of a word does not count.
int render_report(const std::string& prefix, const std::string& trace) {
    Samples mix, game, speech;
    if (!read_wav(prefix + ".wav", mix) || !read_wav(prefix + "-game.wav", game) ||
        !read_wav(prefix + "-speech.wav", speech))
        return 1;
    double minutes = mix.frames / static_cast<double>(mix.rate) / 60.0;
    std::printf("%s: %.1f min\n", prefix.c_str(), minutes);
    std::printf("  clipped samples (|x| >= 0.999): %.0f per minute\n", clipped(mix) / minutes);
    double speechLevel = integrated(speech, speech.rate);
    std::printf("  mix integrated %.1f LUFS, max short-term %.1f LUFS; game bus %.1f LUFS, speech bus %.1f LUFS\n",
                integrated(mix, mix.rate), max_short_term(mix), integrated(game, game.rate), speechLevel);
    std::vector<double> g = windows(game, 400), s = windows(speech, 400);
    std::vector<Utterance> heard = utterances(speech, spoken(trace));
    std::vector<double> all, status;
    size_t u = 0;
    for (size_t k = 0; k < std::min(g.size(), s.size()); ++k) {
        double from = k * BLOCK_S, to = from + BLOCK_S;
        while (u < heard.size() && heard[u].to_s < to) ++u;
        if (u == heard.size() || heard[u].from_s > from) continue;  // not inside one utterance
        if (s[k] < speechLevel - 10.0) continue;
        double d = s[k] - g[k];
        all.push_back(d);
        if (heard[u].status) status.push_back(d);
    }
    print_speech("all speech", all);
    print_speech("status reports", status);
    return 0;
}
