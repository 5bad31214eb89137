// The figures of one seeded render: clipping and loudness of the mix, and
// speech against the game, second by second, from the two bus stems.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "listen.h"
#include "measure.h"
#include "speech_spans.h"

namespace {

constexpr double BLOCK_S = 0.4;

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
    std::vector<Utterance> heard = utterances(mono(speech), speech.rate, speech_calls(trace));
    std::vector<double> all, status;
    size_t cursor = 0;
    for (size_t k = 0; k < std::min(g.size(), s.size()); ++k) {
        const Utterance* u = holding(heard, k * BLOCK_S, (k + 1) * BLOCK_S, cursor);
        if (!u) continue;
        if (s[k] < speechLevel - 10.0) continue;
        double d = s[k] - g[k];
        all.push_back(d);
        if (u->status) status.push_back(d);
    }
    print_speech("all speech", all);
    print_speech("status reports", status);
    return 0;
}
