// The WAV files a run writes, each synced every second of audio: a run cut
// off by --until ends without a word to the writers of the stems, and any
// run may be killed outright, so the files hold whole seconds up to there.
//
// --wav FILE: the headless device's output (16-bit stereo at 48 kHz).
// --stems PREFIX: the mix's two buses as they are before the master limiter
// (PREFIX-game.wav, PREFIX-speech.wav; 32-bit float stereo at the mixer's
// rate), so a listening report can weigh speech against the game. The
// headless device pulls the mixer on the game thread, so writing files from
// the bus tap blocks nothing that must not block.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/headless/headless.h"
#include "runtime/mixer.h"
#include "runtime/sound_query.h"
#include "runtime/wav_write.h"
#include "sim.h"

namespace {

WavWriter stems[2];
std::string stemNames[2];

// A file that could not be written whole says so: the run's result stands,
// but the recording is short.
void close_and_report(WavWriter& w, const std::string& path) {
    if (!w.close()) std::fprintf(stderr, "skyrend-sim: %s is cut short: %s\n", path.c_str(), w.error().c_str());
}

void tap(void*, const float* game, const float* speech, int frames) {
    const float* bus[2] = {game, speech};
    for (int b = 0; b < 2; ++b) stems[b].write(bus[b], 2 * static_cast<size_t>(frames));
}

}  // namespace

bool recordWav(const std::string& path) {
    auto wav = std::make_shared<WavWriter>();
    if (!wav->open(path, {2, headless::AUDIO_RATE, WavSample::Pcm16}, headless::AUDIO_RATE)) return false;
    auto take = [wav](const int16_t* pcm, int frames) { wav->write(pcm, 2 * static_cast<size_t>(frames)); };
    headless::record_output({take, [wav, path] { close_and_report(*wav, path); }});
    return true;
}

bool openStems(const std::string& prefix) {
    const char* names[2] = {"-game.wav", "-speech.wav"};
    for (int b = 0; b < 2; ++b) {
        stemNames[b] = prefix + names[b];
        if (!stems[b].open(stemNames[b], {2, Mixer::RATE, WavSample::Float32}, Mixer::RATE)) {
            closeStems();
            return false;
        }
    }
    sound_mixer().set_bus_tap(tap, nullptr);
    return true;
}

void closeStems() {
    sound_mixer().set_bus_tap(nullptr, nullptr);
    for (int b = 0; b < 2; ++b)
        if (stems[b].is_open()) close_and_report(stems[b], stemNames[b]);
}
