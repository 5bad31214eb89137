// The audio output on the real desktop: the default device at 48 kHz, stereo
// float. SDL's thread calls our trampoline, which hands the mixer pieces no
// larger than the buffer it asked for. When the device goes away it is
// reopened on the game thread (never the audio thread), with the same callback.
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "platform/sdl/internal.h"

namespace {
constexpr int CHANNELS = 2;
constexpr int MAX_FRAMES = 512;
constexpr uint32_t RETRY_MS = 1000;

SDL_AudioDeviceID device = 0;
SDL_AudioSpec obtained{};
int askedRate = 0;
int askedFrames = 0;
plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
bool lost = false;  // the device went away and is not back yet
uint32_t nextRetry = 0;

// Runs on SDL's audio thread: the mixer only.
void trampoline(void*, Uint8* stream, int bytes) {
    float* out = reinterpret_cast<float*>(stream);
    int frames = bytes / static_cast<int>(sizeof(float) * CHANNELS);
    while (frames > 0) {
        int n = std::min(frames, askedFrames);
        callback(callbackUser, out, n);
        out += n * CHANNELS;
        frames -= n;
    }
}

// ALSA's library reports every failed probe on stderr in several lines; when
// there is no sound card the sound service says so in one. The handler is set
// on the library SDL is about to load (the same copy: dlopen shares it).
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}
void silence_alsa() {
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    static void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(quiet_alsa_errors);
}

// The device may pick a different buffer size (the trampoline copes), never
// another rate or format: SDL converts for it.
bool open_device() {
    SDL_AudioSpec want{};
    want.freq = askedRate;
    want.format = AUDIO_F32SYS;
    want.channels = CHANNELS;
    want.samples = static_cast<Uint16>(askedFrames);
    want.callback = trampoline;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void try_reopen() {
    if (!SDL_TICKS_PASSED(SDL_GetTicks(), nextRetry)) return;
    nextRetry = SDL_GetTicks() + RETRY_MS;
    if (!open_device()) return;
    if (lost) std::fprintf(stderr, "skyrend: the sound output is back\n");
    lost = false;
}
}  // namespace

namespace sdl {

void audio_device_removed(uint32_t which) {
    if (device == 0 || which != device) return;
    SDL_CloseAudioDevice(device);  // waits for a callback in progress to end
    device = 0;
    nextRetry = SDL_GetTicks();
    try_reopen();
    if (device) return;
    lost = true;
    std::fprintf(stderr, "skyrend: the sound output went away; trying again every second\n");
}

void audio_retry() {
    if (lost) try_reopen();
}

}  // namespace sdl

namespace plat {

int audio_open(int rate, int frames, AudioCallback cb, void* user) {
    if (device || !cb || rate <= 0 || frames < 1) return 0;
    sdl::set_hints();
    silence_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) return 0;
    askedRate = rate;
    askedFrames = std::min(frames, MAX_FRAMES);
    callback = cb;
    callbackUser = user;
    if (open_device()) return 1;
    callback = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
    return 0;
}

int audio_buffer_frames() { return device ? obtained.samples : 0; }

void audio_close() {
    if (!callback) return;
    if (device) SDL_CloseAudioDevice(device);
    device = 0;
    lost = false;
    callback = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_EVENTS);
}

}  // namespace plat
