// --stems PREFIX: the mix's two buses written beside it, as they are before
// the master limiter (PREFIX-game.wav, PREFIX-speech.wav; 32-bit float
// stereo at the mixer's rate), so a listening report can weigh speech
// against the game. The headless device pulls the mixer on the game thread,
// so writing files from the bus tap blocks nothing that must not block.
// A run cut off by --until ends without a word to us: the headers are
// brought up to date and the files flushed every second of audio, so they
// hold whole seconds up to there.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/mixer.h"
#include "runtime/sound_query.h"
#include "sim.h"

namespace {

struct Stem {
    std::FILE* file = nullptr;
    uint32_t frames = 0;
};
Stem stems[2];

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void write_header(Stem& s) {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                     3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 32, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    uint32_t bytes = s.frames * 8;
    put32(h + 4, 36 + bytes);
    put32(h + 24, Mixer::RATE);
    put32(h + 28, Mixer::RATE * 8);
    put32(h + 40, bytes);
    std::fseek(s.file, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, s.file);
    std::fseek(s.file, 0, SEEK_END);
}

void tap(void*, const float* game, const float* speech, int frames) {
    const float* bus[2] = {game, speech};
    for (int b = 0; b < 2; ++b) {
        Stem& s = stems[b];
        std::fwrite(bus[b], sizeof(float), 2 * static_cast<size_t>(frames), s.file);
        uint32_t before = s.frames;
        s.frames += static_cast<uint32_t>(frames);
        if (before / Mixer::RATE != s.frames / Mixer::RATE) {
            write_header(s);
            std::fflush(s.file);
        }
    }
}

}  // namespace

bool openStems(const std::string& prefix) {
    const char* names[2] = {"-game.wav", "-speech.wav"};
    for (int b = 0; b < 2; ++b) {
        stems[b].file = std::fopen((prefix + names[b]).c_str(), "wb");
        if (!stems[b].file) {
            closeStems();
            return false;
        }
        write_header(stems[b]);
    }
    sound_mixer().set_bus_tap(tap, nullptr);
    return true;
}

void closeStems() {
    sound_mixer().set_bus_tap(nullptr, nullptr);
    for (Stem& s : stems) {
        if (!s.file) continue;
        write_header(s);
        std::fclose(s.file);
        s = Stem{};
    }
}
