// The sound service: the game's handles and numbered slots over the mixer's
// voices, the volume/pan/frequency laws, the trace, and the audio device.
#include "runtime/sound.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/audio.h"
#include "platform/trace.h"
#include "runtime/mixer.h"
#include "runtime/sound_cache.h"
#include "runtime/sound_query.h"
#include "runtime/sound_laws.h"

namespace {

// Numbered ids name slots 0..NUMBERED_LIMIT-1 directly. Beyond that an id is
// refused: a slot table of id + 64 entries for an id near 2^31 would ask for
// gigabytes. Generated handles start at HANDLE_BASE, so the two never meet.
constexpr int NUMBERED_LIMIT = 32768;
constexpr int FIRST_NUMBERED_SLOTS = 64;
constexpr int HANDLE_BASE = 65536;
// handle = HANDLE_BASE + generation << INDEX_BITS + index: a freed handle
// stays dead while its slot serves other sounds, for GENERATIONS reuses.
constexpr int INDEX_BITS = 18;
constexpr uint32_t INDEX_MASK = (1u << INDEX_BITS) - 1;
constexpr uint32_t GENERATIONS = (0x7FFFFFFFu - HANDLE_BASE) >> INDEX_BITS;
// Freed slots wait in line behind this many others before serving again, so
// generations are spent slowly.
constexpr size_t REUSE_AFTER = 64;

constexpr int DEVICE_FRAMES = 512;   // 10.7 ms at 48 kHz
constexpr int MIN_RATE = 100, MAX_RATE = 200000;

// Waiting: no device could be opened yet; the platform keeps trying and
// meanwhile tells the mixer how much time passed, so sounds load and play
// (unheard) as usual and are heard once a device comes.
enum DeviceState { NotTried, Open, Waiting };

struct Sound {
    Voice* voice = nullptr;
    int volume = 0;     // hundredths of a dB, -10000..0
    int pan = 0;        // hundredths of a dB, -10000..10000
    int frequency = 0;  // Hz
};

struct HandleSlot {
    Sound* sound = nullptr;
    uint32_t generation = 0;
};

std::atomic<int> device{NotTried};
bool toldNoDevice = false;  // the one stderr line about a missing device is written
std::vector<HandleSlot> handles;
std::deque<uint32_t> freeSlots;
std::vector<Sound*> numbered;
std::vector<Sound*> spareSounds;  // recycled records: a spawn wave allocates nothing
// Ready at start-up for a full field of ships (1000 ships x 6 sounds, and
// the ones still playing out), so the first wave touches no fresh memory.
constexpr size_t READY_SOUNDS = 8192;

Sound* take_sound() {
    if (spareSounds.empty()) return new Sound;
    Sound* s = spareSounds.back();
    spareSounds.pop_back();
    return s;
}

void give_back(Sound* s) {
    *s = Sound{};
    spareSounds.push_back(s);
}

Mixer& mixer() {
    // Made on first use and never destroyed: the speech thread may open its
    // stream before the device is, and may outlive the service's shutdown.
    static Mixer* m = new Mixer;
    return *m;
}

void audio_callback(void* user, float* out, int frames) {
    Mixer* m = static_cast<Mixer*>(user);
    if (out) m->mix(out, frames);
    else m->skip(frames);
}

Sound* find(int value) {
    if (value >= 0 && value < static_cast<int>(numbered.size())) return numbered[static_cast<size_t>(value)];
    if (value < HANDLE_BASE) return nullptr;
    uint32_t bits = static_cast<uint32_t>(value - HANDLE_BASE);
    uint32_t index = bits & INDEX_MASK;
    if (index >= handles.size() || handles[index].generation != bits >> INDEX_BITS) return nullptr;
    return handles[index].sound;
}

int new_handle(Sound* s) {
    uint32_t index;
    if (freeSlots.size() > REUSE_AFTER || (handles.size() > INDEX_MASK && !freeSlots.empty())) {
        index = freeSlots.front();
        freeSlots.pop_front();
    } else if (handles.size() <= INDEX_MASK) {
        index = static_cast<uint32_t>(handles.size());
        handles.push_back({});
    } else {
        return 0;
    }
    handles[index].sound = s;
    return HANDLE_BASE + static_cast<int>(handles[index].generation << INDEX_BITS | index);
}

// Makes the value name nothing; the caller owns the sound afterwards.
void forget(int value) {
    if (value >= 0 && value < static_cast<int>(numbered.size())) {
        numbered[static_cast<size_t>(value)] = nullptr;
        return;
    }
    uint32_t index = static_cast<uint32_t>(value - HANDLE_BASE) & INDEX_MASK;
    handles[index].sound = nullptr;
    handles[index].generation = (handles[index].generation + 1) % GENERATIONS;
    freeSlots.push_back(index);
}

void destroy(Sound* s) {
    mixer().destroy(s->voice);
    give_back(s);
}

void send_gains(Sound* s) {
    ChannelGains g = channel_gains(s->volume, s->pan);
    mixer().set_gain(s->voice, g.left, g.right);
}

void trace(const char* op, int value, const std::string& rest) {
    if (!plat::tracing()) return;
    plat::trace(std::string(op) + " " + std::to_string(value) + rest);
}

// Volume and pan are set every frame for every ship sound: an unchanged
// value sends the mixer nothing.
int set_law(Sound* s, int& field, int attenuation) {
    if (field != attenuation) {
        field = attenuation;
        send_gains(s);
    }
    return 1;
}

// For the calls made every frame: nothing is built unless a trace is kept.
void trace(const char* op, int handle, int value) {
    if (!plat::tracing()) return;
    plat::trace(std::string(op) + " " + std::to_string(handle) + " " + std::to_string(value));
}

Sound* build(const std::string& path) {
    if (device.load() == NotTried) return nullptr;
    auto samples = sample_cache_get(path);
    if (!samples) return nullptr;
    Sound* s = take_sound();
    s->frequency = samples->rate;
    s->voice = mixer().create_voice(std::move(samples));
    return s;
}

int store_numbered(int id, Sound* s) {
    if (id >= NUMBERED_LIMIT) {
        destroy(s);
        return 0;
    }
    if (id >= static_cast<int>(numbered.size())) numbered.resize(static_cast<size_t>(id) + 64, nullptr);
    Sound* old = numbered[static_cast<size_t>(id)];
    numbered[static_cast<size_t>(id)] = s;
    if (old) destroy(old);
    return 1;
}

int load(int id, const std::string& path) {
    mixer().collect();
    if (id < ANY_ID || id >= NUMBERED_LIMIT) return 0;
    Sound* s = build(path);
    if (!s) return 0;
    if (id != ANY_ID) return store_numbered(id, s);
    int h = new_handle(s);
    if (h == 0) destroy(s);
    return h;
}

}  // namespace

void sound_prepare() {
    attenuation_table();
    Mixer::prepare();
}

int sound_init() {
    attenuation_table();
    if (device.load() != NotTried) return device.load() == Open ? 1 : 0;
    if (numbered.empty()) numbered.assign(FIRST_NUMBERED_SLOTS, nullptr);
    handles.reserve(READY_SOUNDS);
    while (spareSounds.size() < READY_SOUNDS) spareSounds.push_back(new Sound);
    mixer().reserve_voices(READY_SOUNDS);
    if (!plat::audio_open(Mixer::RATE, DEVICE_FRAMES, audio_callback, &mixer())) {
        if (!toldNoDevice)
            std::fprintf(stderr, "skyrend: no sound output can be opened yet; the game goes on silent and "
                                 "tries again every second\n");
        toldNoDevice = true;
        device.store(Waiting);
        return 0;
    }
    device.store(Open);
    return 1;
}

int sound_load(int id, const std::string& path) {
    int r = load(id, path);
    trace("sound_load", r, " " + path);
    return r;
}

int sound_play(int handle, int flags) {
    mixer().collect();
    Sound* s = find(handle);
    trace("sound_play", handle, (flags & SOUND_LOOP) ? " loop" : " once");
    if (!s) return 0;
    ChannelGains g = channel_gains(s->volume, s->pan);
    mixer().play(s->voice, (flags & SOUND_LOOP) != 0, g.left, g.right, s->frequency);
    return 1;
}

int sound_stop(int handle) {
    Sound* s = find(handle);
    trace("sound_stop", handle, "");
    if (!s) return 0;
    mixer().stop(s->voice);
    return 1;
}

int sound_set_volume(int handle, int percent) {
    Sound* s = find(handle);
    trace("sound_volume", handle, percent);
    return s ? set_law(s, s->volume, volume_attenuation(percent)) : 0;
}

int sound_set_pan(int handle, int pan) {
    Sound* s = find(handle);
    trace("sound_pan", handle, pan);
    return s ? set_law(s, s->pan, pan_attenuation(pan)) : 0;
}

// A rate outside what a sound can take leaves the one it has.
int sound_set_frequency(int handle, int hz) {
    Sound* s = find(handle);
    trace("sound_frequency", handle, hz);
    if (!s || hz < MIN_RATE || hz > MAX_RATE) return 0;
    s->frequency = hz;
    mixer().set_rate(s->voice, hz);
    return 1;
}

int sound_free(int handle) {
    mixer().collect();
    Sound* s = find(handle);
    trace("sound_free", handle, "");
    if (!s) return 0;
    forget(handle);
    destroy(s);
    return 1;
}

int sound_release_when_finished(int handle) {
    mixer().collect();
    Sound* s = find(handle);
    if (!s) return 0;
    forget(handle);
    mixer().release_when_done(s->voice);
    give_back(s);
    return 1;
}

int sound_stream_open(int rate, int channels) { return mixer().stream_open(rate, channels); }

// With no device, the time the platform reports drains the stream as if it
// played, so a writer waiting for room is not kept waiting.
int sound_stream_write(int stream, const int16_t* samples, int frames) {
    return mixer().stream_write(stream, samples, frames);
}

int sound_stream_flush(int stream) { return mixer().stream_flush(stream); }

int sound_stream_pending(int stream) { return mixer().stream_pending(stream); }

void sound_stream_close(int stream) { mixer().stream_close(stream); }

// Bus volumes and ducking are settings of the mix, not of the device: they
// hold whether or not a device is open, and across a reopening.
static_assert(SOUND_BUS_GAME == Mixer::BUS_GAME && SOUND_BUS_SPEECH == Mixer::BUS_SPEECH);

static std::atomic<int> busVolume[2] = {100, 100}, busTrim[2] = {0, 0};

static void set_bus_gain(int bus) {
    int level = std::max(-10000, volume_attenuation(busVolume[bus].load()) + busTrim[bus].load());
    mixer().set_bus_gain(bus, channel_gains(level, 0).left);
}

int sound_set_bus_volume(int bus, int percent) {
    if (bus != SOUND_BUS_GAME && bus != SOUND_BUS_SPEECH) return 0;
    busVolume[bus].store(percent);
    set_bus_gain(bus);
    return 1;
}

int sound_set_bus_trim(int bus, int hundredths) {
    if (bus != SOUND_BUS_GAME && bus != SOUND_BUS_SPEECH) return 0;
    busTrim[bus].store(std::clamp(hundredths, -10000, 0));
    set_bus_gain(bus);
    return 1;
}

int sound_bus_trim(int bus) { return bus == SOUND_BUS_GAME || bus == SOUND_BUS_SPEECH ? busTrim[bus].load() : 0; }

int sound_set_ducking(int on) {
    mixer().set_ducking(on != 0);
    return 1;
}

void sound_speech_sounding(bool on) { mixer().set_speech_sounding(on); }

void sound_shutdown() {
    if (device.load() != NotTried) plat::audio_close();
    for (auto& slot : handles) {
        if (slot.sound) destroy(slot.sound);
        slot = {};
    }
    for (Sound*& s : numbered) {
        if (s) destroy(s);
        s = nullptr;
    }
    handles.clear();
    freeSlots.clear();
    numbered.clear();
    for (Sound* s : spareSounds) delete s;
    spareSounds.clear();
    mixer().clear();
    sample_cache_clear();
    device.store(NotTried);
    toldNoDevice = false;
}

// ---- inspection ----------------------------------------------------------------

bool sound_inspect(int handle, SoundState& out) {
    Sound* s = find(handle);
    if (!s) return false;
    out.volume = s->volume;
    out.pan = s->pan;
    out.frequency = s->frequency;
    out.playing = mixer().is_playing(s->voice);
    out.samples = s->voice->samples.get();
    return true;
}

int sound_live_voices() {
    mixer().collect();
    return mixer().live_voices();
}

size_t sound_numbered_slots() { return numbered.size(); }

Mixer& sound_mixer() { return mixer(); }

int sound_pause_all(int on) {
    mixer().hold_voices(on != 0);
    return 1;
}

