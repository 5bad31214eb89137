// The music against the effects while a game is played. The same seeded game
// is rendered twice, the second time with every music file silent: the
// simulation does not hear its own sound, so both renders play the same game
// to the sample, the second render's game bus is the effects alone, and the
// first one's less the second one's is the music alone. The duck follows the
// game bus's power, which the music is part of, so the two renders' ducks
// part while speech sounds: only stretches with no speech in them or in the
// 1.5 s before (the duck's hold and release) are weighed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "listen.h"
#include "measure.h"
#include "sound_trace.h"

namespace {

constexpr double BLOCK_S = 3.0;          // as short-term loudness
constexpr double AFTER_SPEECH_S = 1.5;
constexpr double SPEECH_HEARD = -50.0;   // LUFS of a 100 ms window with speech in it

struct Span {
    double from, to;
};

// Where the game's own music plays: from its play to its stop.
std::vector<Span> in_play(const std::vector<SoundPlay>& plays, double end) {
    std::vector<Span> out;
    for (const SoundPlay& p : plays) {
        std::string path = data_path("", p.path);
        if (path.find("/music/game") != std::string::npos) out.push_back({p.at_s, p.until_s < 0 ? end : p.until_s});
    }
    return out;
}

bool inside(const std::vector<Span>& spans, double from, double to) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return s.from <= from && to <= s.to; });
}

bool speech_near(const std::vector<double>& speech100, double from, double to) {
    size_t a = static_cast<size_t>(std::max(0.0, (from - AFTER_SPEECH_S) * 10)), z = static_cast<size_t>(to * 10);
    for (size_t k = a; k < std::min(z + 1, speech100.size()); ++k)
        if (speech100[k] > SPEECH_HEARD) return true;
    return false;
}

Samples part(const Samples& s, size_t from, size_t to) {
    Samples out;
    out.channels = s.channels;
    out.rate = s.rate;
    out.frames = static_cast<int64_t>(to - from);
    out.pcmFloat.reserve((to - from) * s.channels);
    for (size_t i = from * s.channels; i < to * s.channels; ++i) out.pcmFloat.push_back(sample(s, i));
    return out;
}

// The music alone: the whole render's game bus less the effects-only one.
Samples less(const Samples& all, const Samples& effects) {
    Samples out = part(all, 0, static_cast<size_t>(std::min(all.frames, effects.frames)));
    for (size_t i = 0; i < out.pcmFloat.size(); ++i) out.pcmFloat[i] -= sample(effects, i);
    return out;
}

void append(Samples& to, const Samples& s, size_t from, size_t frames) {
    to.channels = s.channels;
    to.rate = s.rate;
    to.frames += static_cast<int64_t>(frames);
    for (size_t i = from * s.channels; i < (from + frames) * s.channels; ++i) to.pcmFloat.push_back(sample(s, i));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? NAN : v[v.size() / 2];
}

}  // namespace

int music_report(const std::string& prefix, const std::string& quietPrefix, const std::string& trace) {
    Samples all, effects, speech;
    std::vector<SoundPlay> plays;
    if (!read_wav(prefix + "-game.wav", all) || !read_wav(quietPrefix + "-game.wav", effects) ||
        !read_wav(prefix + "-speech.wav", speech) || !sound_plays(trace, plays))
        return 1;
    Samples music = less(all, effects);
    all = Samples();
    const double end = static_cast<double>(music.frames) / music.rate;
    std::vector<Span> play = in_play(plays, end);
    std::vector<double> speech100 = windows(speech, 100);
    std::vector<double> diffs;
    Samples m, e;
    double played = 0;
    for (double at = 0; at + BLOCK_S <= end; at += BLOCK_S) {
        if (!inside(play, at, at + BLOCK_S)) continue;
        played += BLOCK_S;
        if (speech_near(speech100, at, at + BLOCK_S)) continue;
        size_t from = static_cast<size_t>(at * music.rate), n = static_cast<size_t>(BLOCK_S * music.rate);
        double lm = integrated(music, music.rate, from, from + n), le = integrated(effects, effects.rate, from, from + n);
        if (lm > SILENT && le > SILENT) diffs.push_back(le - lm);
        append(m, music, from, n);
        append(e, effects, from, n);
    }
    if (m.frames == 0) {
        std::printf("  music under the effects in play: no stretch of play without speech\n");
        return 0;
    }
    double lm = integrated(m, m.rate), le = integrated(e, e.rate);
    std::printf("  music under the effects in play (%.0f s weighed of %.0f s in play; speech and the %.1f s after it\n"
                "  left out): music %.1f LUFS, effects %.1f LUFS, music %.1f LU under; per %.0f s block median %.1f LU\n",
                m.frames / static_cast<double>(m.rate), played, AFTER_SPEECH_S, lm, le, le - lm, BLOCK_S, median(diffs));
    return 0;
}
