// The headless audio device: the opened callback is pulled one millisecond
// (48 frames) at a time as the virtual clock moves, whether or not anything
// captures, because the mixer releases finished sounds as it progresses. The
// output goes to memory and/or a recorder (16-bit stereo PCM at 48 kHz).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"

namespace {
constexpr int FRAMES_PER_MS = headless::AUDIO_RATE / 1000;
constexpr int CHANNELS = 2;

plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
int bufferFrames = 0;
bool devicePresent = true;  // false: audio_open finds no device, time passes unheard
bool deviceOpen = false;

bool toMemory = false;
std::vector<float> memory;

headless::Recorder recorder;  // none while `take` is empty

int16_t to_pcm(float v) {
    float s = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<int16_t>(std::lrint(s));
}

void record(const float* out, int frames) {
    int16_t pcm[FRAMES_PER_MS * CHANNELS];
    for (int i = 0; i < frames * CHANNELS; ++i) pcm[i] = to_pcm(out[i]);
    recorder.take(pcm, frames);
}
}  // namespace

namespace headless {

void capture_to_memory(bool on) { toMemory = on; }
const std::vector<float>& captured() { return memory; }
void clear_captured() { memory.clear(); }

void record_output(Recorder r) {
    finish_recording();
    recorder = std::move(r);
}

void finish_recording() {
    Recorder done = std::move(recorder);
    recorder = {};
    if (done.finish) done.finish();
}

bool recording() { return static_cast<bool>(recorder.take); }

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
    if (recording()) record(out, FRAMES_PER_MS);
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
