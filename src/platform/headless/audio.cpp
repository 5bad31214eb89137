// The headless audio device: the opened callback is pulled one millisecond
// (48 frames) at a time as the virtual clock moves, whether or not anything
// captures, because the mixer releases finished sounds as it progresses. The
// output goes to memory and/or a WAV file (16-bit stereo PCM at 48 kHz).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/platform.h"

namespace {
constexpr int FRAMES_PER_MS = headless::AUDIO_RATE / 1000;
constexpr int CHANNELS = 2;
// The header is brought up to date every second of audio, so a run that is
// killed still leaves a WAV file that plays up to there.
constexpr uint32_t HEADER_REFRESH_FRAMES = headless::AUDIO_RATE;

plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
int bufferFrames = 0;
bool devicePresent = true;  // false: audio_open finds no device, time passes unheard
bool deviceOpen = false;

bool toMemory = false;
std::vector<float> memory;

FILE* wav = nullptr;
uint32_t wavFrames = 0;

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// A canonical 44-byte PCM header for `frames` frames.
void write_header(uint32_t frames) {
    uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                     'd', 'a', 't', 'a', 0, 0, 0, 0};
    uint32_t dataBytes = frames * CHANNELS * 2;
    put32(h + 4, 36 + dataBytes);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, CHANNELS);
    put32(h + 24, headless::AUDIO_RATE);
    put32(h + 28, headless::AUDIO_RATE * CHANNELS * 2);
    put16(h + 32, CHANNELS * 2);
    put16(h + 34, 16);
    put32(h + 40, dataBytes);
    long at = std::ftell(wav);
    std::fseek(wav, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, wav);
    std::fseek(wav, at < 44 ? 44 : at, SEEK_SET);
}

int16_t to_pcm(float v) {
    float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(s));
}

void write_wav(const float* out, int frames) {
    int16_t pcm[FRAMES_PER_MS * CHANNELS];
    for (int i = 0; i < frames * CHANNELS; ++i) pcm[i] = to_pcm(out[i]);
    std::fwrite(pcm, sizeof(int16_t), static_cast<size_t>(frames * CHANNELS), wav);
    uint32_t before = wavFrames;
    wavFrames += static_cast<uint32_t>(frames);
    if (before / HEADER_REFRESH_FRAMES != wavFrames / HEADER_REFRESH_FRAMES) write_header(wavFrames);
}
}  // namespace

namespace headless {

void capture_to_memory(bool on) { toMemory = on; }
const std::vector<float>& captured() { return memory; }
void clear_captured() { memory.clear(); }

bool capture_to_wav(const std::string& path) {
    finish_wav();
    wav = std::fopen(path.c_str(), "wb");
    if (!wav) return false;
    wavFrames = 0;
    write_header(0);
    return true;
}

void finish_wav() {
    if (!wav) return;
    write_header(wavFrames);
    std::fclose(wav);
    wav = nullptr;
}

bool wav_requested() { return wav != nullptr; }

void set_audio_device(bool present) {
    devicePresent = present;
    if (!present) deviceOpen = false;
}

namespace detail {

// Silence when no device is open, so the capture stays in step with the clock.
// The callback never gets more frames than the buffer it asked for.
void pull_audio_ms() {
    float out[FRAMES_PER_MS * CHANNELS] = {};
    // As on the desktop: the device, once there, is taken; while there is
    // none the callback only hears that time passed.
    if (callback && !deviceOpen) deviceOpen = devicePresent;
    if (callback && !deviceOpen) callback(callbackUser, nullptr, FRAMES_PER_MS);
    for (int done = 0; callback && deviceOpen && done < FRAMES_PER_MS;) {
        int n = std::min(bufferFrames, FRAMES_PER_MS - done);
        callback(callbackUser, out + done * CHANNELS, n);
        done += n;
    }
    if (toMemory) memory.insert(memory.end(), out, out + FRAMES_PER_MS * CHANNELS);
    if (wav) write_wav(out, FRAMES_PER_MS);
}

void reset_audio_capture() {
    devicePresent = true;
    toMemory = false;
    memory.clear();
}

}  // namespace detail
}  // namespace headless

namespace plat {

// The device renders at 48 kHz, one millisecond at a time (in smaller pieces
// when the buffer asked for is smaller); it reports the size that was asked.
int audio_open(int rate, int frames, AudioCallback cb, void* user) {
    if (rate != headless::AUDIO_RATE || frames < 1 || !cb) return 0;
    callback = cb;
    callbackUser = user;
    bufferFrames = frames;
    deviceOpen = devicePresent;
    return deviceOpen ? 1 : 0;
}

int audio_buffer_frames() { return deviceOpen ? bufferFrames : 0; }

void audio_close() {
    callback = nullptr;
    callbackUser = nullptr;
    bufferFrames = 0;
    deviceOpen = false;
}

}  // namespace plat
