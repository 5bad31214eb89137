// The audio output on the real desktop: the default device at 48 kHz, stereo
// float. SDL's thread calls our trampoline, which hands the mixer pieces no
// larger than PIECE frames. Everything that opens or closes a device runs on
// the game thread (never the audio thread), from audio_open and, once a
// second while there is none, from the event pump:
// - no device at start and a device lost mid-run are retried alike, each try
//   starting SDL's audio afresh, so a sound server that starts (or restarts)
//   later is found; meanwhile time passes for the mixer, unheard;
// - a device that stalls (a suspended sink, a frozen server) is noticed by
//   the gap between callbacks, and the mixer skips that time too;
// - callbacks that come too late to have kept the device fed (underruns, on
//   a busy machine) make the buffer grow a step, up to MAX_FRAMES;
// - on PulseAudio the buffer is kept full in halves (see pulse_refills).
#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/sdl/internal.h"

namespace {
constexpr int CHANNELS = 2;
constexpr int PIECE = 512;        // the most the mixer is handed at once
constexpr int MAX_FRAMES = 2048;  // 43 ms: growth stops here, latency stays playable
constexpr uint32_t RETRY_MS = 1000;
constexpr double STALL_S = 0.25;
constexpr double HELD_MAX_S = 0.1;  // a gap this long is a stall, not an underrun
constexpr int LATE_TO_GROW = 2;   // underruns within GROW_WINDOW_MS before growing
constexpr uint32_t GROW_WINDOW_MS = 10000;

SDL_AudioDeviceID device = 0;
SDL_AudioSpec obtained{};
int askedRate = 0;
int askedFrames = 0;  // the buffer asked for now: grows after underruns
int bufferFrames = 0;  // the buffer the device keeps: askedFrames, or what it gave
bool userPulseLatency = false;  // the user set PULSE_LATENCY_MSEC: theirs stands
plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
bool lost = false;    // there is no device (at start or since it went away)
uint32_t nextRetry = 0;
uint32_t quietSince = 0;  // while lost: time up to here has passed for the mixer

// Written by the audio thread, read by the game thread.
std::atomic<int> lateCallbacks{0};
std::atomic<bool> growWanted{false};
// Audio thread only.
uint64_t lastCallback = 0;
uint32_t windowStart = 0;
double held = 0;  // seconds of sound the device should still hold

void note_underrun() {
    uint32_t ticks = SDL_GetTicks();
    if (ticks - windowStart > GROW_WINDOW_MS) {
        windowStart = ticks;
        lateCallbacks.store(0);
    }
    if (lateCallbacks.fetch_add(1) + 1 >= LATE_TO_GROW) growWanted.store(true);
}

double seconds_since(uint64_t before, uint64_t now) {
    return static_cast<double>(now - before) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The sound handed over so far, less the time gone by, is what the device
// still holds. A device asks in bursts of its own period (PipeWire's quantum
// may be several of our buffers), so up to HELD_MAX_S counts as held. Below
// minus one buffer the device ran dry (an underrun). A gap far longer than any buffer is a stall,
// whose time the mixer skips.
void watch_timing(int frames) {
    uint64_t now = SDL_GetPerformanceCounter();
    double gap = lastCallback ? seconds_since(lastCallback, now) : 0;
    lastCallback = now;
    double buffer = static_cast<double>(frames) / askedRate;
    if (gap > STALL_S) {
        callback(callbackUser, nullptr, static_cast<int>((gap - buffer) * askedRate));
        gap = 0;
    }
    held = std::min(held, std::max(HELD_MAX_S, 4 * buffer)) - gap;
    if (held < -buffer) note_underrun();
    held = std::max(held, 0.0) + buffer;
}

// Runs on SDL's audio thread: the mixer only.
void trampoline(void*, Uint8* stream, int bytes) {
    float* out = reinterpret_cast<float*>(stream);
    int frames = bytes / static_cast<int>(sizeof(float) * CHANNELS);
    watch_timing(frames);
    while (frames > 0) {
        int n = std::min(frames, PIECE);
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

// A PipeWire server answers on its socket (a stale socket file refuses).
bool pipewire_runs() {
    const char* dir = SDL_getenv("PIPEWIRE_RUNTIME_DIR");
    if (!dir) dir = SDL_getenv("XDG_RUNTIME_DIR");
    const char* name = SDL_getenv("PIPEWIRE_REMOTE");
    if (!dir) return false;
    std::string path = std::string(dir) + "/" + (name ? name : "pipewire-0");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    path.copy(addr.sun_path, path.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answers = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    return answers;
}

// SDL tries PulseAudio first, which under PipeWire is its compatibility
// layer (a longer path, and dropouts); PipeWire's own driver is preferred
// when its server runs. A driver the user named stands.
void choose_driver() {
    if (SDL_getenv("SDL_AUDIODRIVER")) return;
    if (pipewire_runs())
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio,alsa");
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}

// SDL's PulseAudio driver asks the server for a stream as long as one
// callback and refills it only once all of it is wanted: the stream runs
// empty at every callback, and on a busy machine the server underran twenty
// to forty times a minute. Asked for callbacks of half the buffer, with the
// stream's length set to the whole buffer (libpulse's own PULSE_LATENCY_MSEC,
// read as the stream connects), it is refilled while half is still queued:
// the same latency, and underruns no more often than a plain client's of
// that latency (only when the whole machine stalls). Other drivers take the
// buffer as one callback. glibc's setenv never frees what a reader in another
// thread may still be walking.
int pulse_refills(int frames) {
    if (SDL_strcmp(SDL_GetCurrentAudioDriver(), "pulseaudio") != 0) return frames;
    if (!userPulseLatency) {
        const int ms = static_cast<int>(std::ceil(1000.0 * frames / askedRate));
        setenv("PULSE_LATENCY_MSEC", std::to_string(ms).c_str(), 1);
    }
    return frames / 2;
}

// SDL's audio starts afresh for every try: a driver keeps its server
// connection from its start, so a server started later is seen only so.
// The device may pick a different buffer size (the trampoline copes), never
// another rate or format: SDL converts for it.
bool open_device() {
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    choose_driver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = askedRate;
    want.format = AUDIO_F32SYS;
    want.channels = CHANNELS;
    const int perCallback = pulse_refills(askedFrames);
    want.samples = static_cast<Uint16>(perCallback);
    want.callback = trampoline;
    lastCallback = 0;
    held = 0;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) return false;
    bufferFrames = obtained.samples * askedFrames / perCallback;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// While there is no device the mixer is told how much time went by.
void pass_quiet_time() {
    uint32_t now = SDL_GetTicks();
    int frames = static_cast<int>(static_cast<uint64_t>(now - quietSince) * askedRate / 1000);
    if (frames <= 0) return;
    quietSince = now;
    callback(callbackUser, nullptr, frames);
}

void try_reopen() {
    pass_quiet_time();
    if (!SDL_TICKS_PASSED(SDL_GetTicks(), nextRetry)) return;
    nextRetry = SDL_GetTicks() + RETRY_MS;
    if (!open_device()) return;
    std::fprintf(stderr, "skyrend: the sound output is %s\n", lost ? "back" : "there now");
    lost = false;
}

void close_device() {
    if (device) SDL_CloseAudioDevice(device);  // waits for a callback in progress to end
    device = 0;
}

void go_quiet() {
    close_device();
    lost = true;
    quietSince = SDL_GetTicks();
    nextRetry = quietSince + RETRY_MS;
}

// A larger buffer after underruns; said once for each step.
void grow_buffer() {
    growWanted.store(false);
    lateCallbacks.store(0);
    if (askedFrames >= MAX_FRAMES) return;
    askedFrames = std::min(askedFrames * 2, MAX_FRAMES);
    close_device();
    if (!open_device()) {
        go_quiet();
        return;
    }
    std::fprintf(stderr, "skyrend: the sound output ran dry; its buffer is now %d frames (%.1f ms)\n",
                 bufferFrames, 1000.0 * bufferFrames / askedRate);
}
}  // namespace

namespace sdl {

void audio_device_removed(uint32_t which) {
    if (device == 0 || which != device) return;
    close_device();
    if (open_device()) return;
    go_quiet();
    lost = true;
    std::fprintf(stderr, "skyrend: the sound output went away; trying again every second\n");
}

void audio_retry() {
    if (!callback) return;
    if (!device) try_reopen();
    else if (growWanted.load()) grow_buffer();
}

}  // namespace sdl

namespace plat {

int audio_open(int rate, int frames, AudioCallback cb, void* user) {
    if (callback || !cb || rate <= 0 || frames < 1) return 0;
    sdl::set_hints();
    silence_alsa();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return 0;
    askedRate = rate;
    askedFrames = std::min(frames, MAX_FRAMES);
    userPulseLatency = SDL_getenv("PULSE_LATENCY_MSEC") != nullptr;
    callback = cb;
    callbackUser = user;
    if (open_device()) return 1;
    go_quiet();
    lost = false;  // never there yet: "there now" when it comes
    return 0;
}

int audio_buffer_frames() { return device ? bufferFrames : 0; }

void audio_close() {
    if (!callback) return;
    close_device();
    lost = false;
    callback = nullptr;
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace plat
