// The mixer's resampler at every rate the game plays: 16-bit sines of the
// game's file rates through a voice (and the speech's rate through a
// stream), each measured for what it leaves beside the tone (images,
// aliases, noise) and, for tones the rate pushes over the output's band,
// the alias that folds back into it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <vector>

#include "game/asset_paths.h"
#include "game/ship_kinds.h"
#include "listen.h"
#include "runtime/mixer.h"
#include "tone_fit.h"

namespace {

constexpr int OUT = Mixer::RATE;
constexpr double AMPLITUDE = 0.5;
// Tones are taken under this share of the band both rates carry; over it
// lies the filters' transition, where a resampler must give way.
constexpr double BAND = 0.35;
constexpr int TONES = 8;

std::vector<int16_t> sine16(int rate, double hz) {
    std::vector<int16_t> pcm(static_cast<size_t>(rate));
    for (size_t k = 0; k < pcm.size(); ++k)
        pcm[k] = static_cast<int16_t>(std::lround(32767 * AMPLITUDE * std::sin(2 * tone_fit::PI * hz * static_cast<double>(k) / rate)));
    return pcm;
}

std::vector<float> left_of(const std::vector<float>& out) {
    std::vector<float> left;
    for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    return left;
}

// One second of a looping voice (or of a stream) playing the tone.
std::vector<float> play(int source, double hz, int rate, bool stream) {
    Mixer mixer;
    std::vector<int16_t> pcm = sine16(source, hz);
    std::vector<float> out(2 * OUT);
    Voice* v = nullptr;
    int id = 0;
    if (stream) {
        id = mixer.stream_open(rate, 1);
        mixer.stream_write(id, pcm.data(), static_cast<int>(pcm.size()));
    } else {
        auto s = std::make_shared<Samples>();
        s->channels = 1;
        s->rate = source;
        s->frames = source;
        s->pcm16 = std::move(pcm);
        v = mixer.create_voice(s);
        mixer.play(v, true, 1, 1, rate);
    }
    for (int at = 0; at < OUT; at += 512) mixer.mix(out.data() + 2 * at, std::min(512, OUT - at));
    if (v) mixer.destroy(v);
    if (id) mixer.stream_close(id);
    mixer.clear();
    return left_of(out);
}

struct Worst {
    double db = -999, hz = 0;
    void take(double d, double h) {
        if (d > db) db = d, hz = h;
    }
};

void row(const char* what, int source, int rate, bool stream) {
    double speed = static_cast<double>(rate) / source;  // output Hz per source Hz
    double edge = BAND * std::min<double>(source, OUT / speed);
    Worst clean, alias;
    double top = 0;  // the gain at the highest tone
    for (int t = 1; t <= TONES; ++t) {
        double hz = std::round(edge * t / TONES);  // whole cycles a second: the loop has no seam
        std::vector<float> out = play(source, hz, rate, stream);
        clean.take(tone_fit::rest_db(out, 1000, 24000, hz * speed, OUT), hz);
        if (t == TONES) top = tone_fit::gain_db(out, 1000, 24000, hz * speed, OUT, AMPLITUDE);
    }
    // Tones the rate carries over the output's band, whose alias would land
    // under BAND of the output rate.
    double low = (1 - BAND) * OUT / speed, high = 0.45 * source;
    for (int t = 0; t < TONES && low < high; ++t) {
        double hz = std::round(low + (high - low) * t / (TONES - 1));
        alias.take(tone_fit::power_db(play(source, hz, rate, stream), 1000, 24000, AMPLITUDE), hz);
    }
    std::printf("  %-14s %6d %7d %6.3f %6.1f dB %8.1f dB (%5.0f Hz)", what, source, rate, speed * source / OUT,
                top, clean.db, clean.hz);
    if (alias.hz > 0) std::printf(" %8.1f dB (%5.0f Hz)\n", alias.db, alias.hz);
    else std::printf("  %17s\n", "none");
}

}  // namespace

int resampler_report() {
    std::printf("Resampler: sines at each rate the game plays, into %d Hz. Worst of %d tones under %.0f %% of\n"
                "the band both rates carry: everything besides the tone (images, aliases); and worst of the tones\n"
                "the rate pushes over the output's band: their alias. Target: both under -60 dB. Gain top: the\n"
                "highest tone's level (the band's edge: a stretched kernel cuts a little under it).\n",
                OUT, TONES, 100 * BAND);
    std::printf("  %-14s %6s %7s %6s %9s %22s %22s\n", "what", "file", "rate", "step", "gain top", "beside the tone", "alias");
    std::set<int> pitches(SHIP_PITCH_RATES.begin(), SHIP_PITCH_RATES.end());
    for (int rate : pitches) row("ship pitch", 44100, rate, false);
    row("hit cue", 44100, 75000, false);
    row("music", 32000, 32000, false);
    for (int rate : {asset::ENDLESS_MUSIC_RATE, 61000, 87000}) row("endless music", asset::ENDLESS_MUSIC_RATE, rate, false);
    for (int source : {22050, 48000})
        for (int rate : {22050, 75000, 4 * OUT}) row(rate == 4 * OUT ? "four times" : "file rate", source, rate, false);
    row("speech stream", 22050, 22050, true);
    return 0;
}
