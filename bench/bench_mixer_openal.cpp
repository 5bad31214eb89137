// Our mixer beside OpenAL Soft (loopback device, HRTF and limiter off) on
// the same load: N looping mono 16-bit 44.1 kHz voices with random volume,
// pan and frequency 22050..75000 Hz (the game's rates), every voice's volume
// and pan changed every 16 ms as the game does. Ours runs its whole chain:
// the voices on the game bus, a speech stream on the speech bus ducking the
// game throughout, and the master limiter. Prints CPU seconds per second of
// audio for both and the ratio, against OpenAL Soft's linear resampler; then
// the medians of alternating runs at 1000 voices, at the game's rates against
// its linear resampler and with every voice at 1.5 times the output rate
// against its 12-point band-limited sinc; then the worst game frame of 1000
// ship spawns (6000 loads of cached files) and the delay from sound_play to
// the first sample in the mixed output.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "game/state.h"
#include "runtime/mixer.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/sound_laws.h"
#include "runtime/wav_write.h"

namespace {

constexpr int SOURCE_RATE = 44100;
constexpr int BLOCK = 512;
constexpr int UPDATE_FRAMES = FRAME_PAUSE_MS * Mixer::RATE / 1000;  // the game's frame

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::vector<int16_t> source_pcm() {
    std::vector<int16_t> pcm(SOURCE_RATE);
    for (int k = 0; k < SOURCE_RATE; ++k)
        pcm[static_cast<size_t>(k)] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 220 * k / SOURCE_RATE) +
                                                           4000 * std::sin(2 * M_PI * 1330 * k / SOURCE_RATE));
    return pcm;
}

struct Setting {
    int volume, pan, hz;
};
// The voices' frequency: the game's range, or one fixed rate (0: the range).
int fixedHz = 0;
Setting random_setting(std::mt19937& rng) {
    Setting s{static_cast<int>(rng() % 101), static_cast<int>(rng() % 201) - 100,
              22050 + static_cast<int>(rng() % (75000 - 22050 + 1))};
    if (fixedHz) s.hz = fixedHz;
    return s;
}
double seconds = 4.0;  // of audio per run

// ---- ours -------------------------------------------------------------------

double ours(int n) {
    auto samples = std::make_shared<Samples>();
    samples->channels = 1;
    samples->rate = SOURCE_RATE;
    samples->pcm16 = source_pcm();
    samples->frames = SOURCE_RATE;
    Mixer mixer;
    std::mt19937 rng(7);
    std::vector<Voice*> voices;
    for (int i = 0; i < n; ++i) {
        Setting s = random_setting(rng);
        ChannelGains g = channel_gains(volume_attenuation(s.volume), pan_attenuation(s.pan));
        voices.push_back(mixer.create_voice(samples));
        mixer.play(voices.back(), true, g.left, g.right, s.hz);
    }
    // Speech for the whole run, so the game bus is ducked all along.
    int speech = mixer.stream_open(22050, 1);
    std::vector<int16_t> words(static_cast<size_t>(22050 * (seconds + 1)));
    for (size_t k = 0; k < words.size(); ++k) words[k] = static_cast<int16_t>(6000 * std::sin(k * 0.07));
    mixer.stream_write(speech, words.data(), static_cast<int>(words.size()));
    std::vector<float> out(2 * BLOCK);
    const long total = static_cast<long>(seconds * Mixer::RATE);
    long nextUpdate = 0;
    double start = cpu_seconds();
    for (long at = 0; at < total; at += BLOCK) {
        for (; nextUpdate <= at; nextUpdate += UPDATE_FRAMES)
            for (Voice* v : voices) {
                Setting s = random_setting(rng);
                ChannelGains g = channel_gains(volume_attenuation(s.volume), pan_attenuation(s.pan));
                mixer.set_gain(v, g.left, g.right);
            }
        mixer.mix(out.data(), BLOCK);
    }
    double used = cpu_seconds() - start;
    mixer.stream_close(speech);
    for (Voice* v : voices) mixer.destroy(v);
    mixer.clear();
    return used / seconds;
}

// ---- OpenAL Soft ---------------------------------------------------------------

// The resampler of that name (bsinc12 is "11th order Sinc" in its list).
const char* resamplerName = "Linear";
ALint chosen_resampler() {
    ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
    for (ALint i = 0; i < count; ++i) {
        const char* name = alGetStringiSOFT(AL_RESAMPLER_NAME_SOFT, i);
        if (std::strncmp(name, resamplerName, std::strlen(resamplerName)) == 0) return i;
    }
    std::printf("OpenAL Soft has no resampler \"%s\"; its default is used\n", resamplerName);
    return alGetInteger(AL_DEFAULT_RESAMPLER_SOFT);
}

// The law's gain for the volume; the pan as a direction on the listener's
// horizontal circle (OpenAL pans by position).
void al_set(ALuint src, const Setting& s) {
    alSourcef(src, AL_GAIN, std::pow(10.0f, volume_attenuation(s.volume) / 2000.0f));
    float x = static_cast<float>(s.pan) / 100.0f;
    alSource3f(src, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
}

double openal(int n) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return -1;
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, Mixer::RATE, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT,
                            ALC_FALSE, ALC_MONO_SOURCES, n + 16, ALC_STEREO_SOURCES, 0, 0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) return -1;
    std::vector<int16_t> pcm = source_pcm();
    ALuint buffer;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), SOURCE_RATE);
    std::vector<ALuint> sources(static_cast<size_t>(n));
    alGenSources(n, sources.data());
    ALint resampler = chosen_resampler();
    std::mt19937 rng(7);
    for (ALuint src : sources) {
        Setting s = random_setting(rng);
        alSourcei(src, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(src, AL_LOOPING, AL_TRUE);
        alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(src, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(src, AL_SOURCE_RESAMPLER_SOFT, resampler);
        alSourcef(src, AL_PITCH, static_cast<float>(s.hz) / SOURCE_RATE);
        al_set(src, s);
    }
    alSourcePlayv(n, sources.data());
    bool ok = alGetError() == AL_NO_ERROR;
    int playing = 0;
    for (ALuint src : sources) {
        ALint state = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        playing += state == AL_PLAYING;
    }
    if (playing != n) std::printf("OpenAL Soft plays only %d of %d sources\n", playing, n);
    std::vector<float> out(2 * BLOCK);
    const long total = static_cast<long>(seconds * Mixer::RATE);
    long nextUpdate = 0;
    double start = cpu_seconds();
    for (long at = 0; at < total; at += BLOCK) {
        for (; nextUpdate <= at; nextUpdate += UPDATE_FRAMES)
            for (ALuint src : sources) al_set(src, random_setting(rng));
        alcRenderSamplesSOFT(device, out.data(), BLOCK);
    }
    double used = cpu_seconds() - start;
    alDeleteSources(n, sources.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return ok ? used / seconds : -1;
}

// ---- the spawn frame ----------------------------------------------------------

void write_wav(const std::filesystem::path& path, const std::vector<int16_t>& pcm) {
    WavWriter out;
    if (out.open(path.string(), {1, SOURCE_RATE, WavSample::Pcm16})) out.write(pcm.data(), pcm.size());
}

void spawn_frames() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("skyrend_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds" / "ships");
    std::vector<int16_t> pcm = source_pcm();
    pcm.resize(SOURCE_RATE / 2);
    std::vector<std::string> files;
    for (int type = 1; type <= 5; ++type)
        for (int s = 1; s <= 6; ++s) {
            std::string name = "sounds/ships/" + std::to_string(type) + "_" + std::to_string(s) + ".wav";
            write_wav(dir / name, pcm);
            files.push_back(name);
        }
    set_data_root(dir.string());
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound out of the speakers during a benchmark
    if (!sound_init()) {
        std::printf("spawn frame: no audio device, skipped\n");
        return;
    }
    std::vector<int> held(6000, 0);
    for (const std::string& f : files) sound_release_when_finished(sound_load(ANY_ID, f));  // warm the cache
    std::vector<double> frames, cpu;
    const int rounds = std::getenv("SKYREND_BENCH_ROUNDS") ? std::atoi(std::getenv("SKYREND_BENCH_ROUNDS")) : 12;
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = cpu_seconds();
        for (int ship = 0; ship < 1000; ++ship) {
            int type = (ship + round) % 5;
            for (int s = 0; s < 6; ++s) {
                int& h = held[static_cast<size_t>(ship * 6 + s)];
                if (h) sound_release_when_finished(h);
                h = sound_load(ANY_ID, files[static_cast<size_t>(type * 6 + s)]);
            }
            int engine = held[static_cast<size_t>(ship * 6)];
            sound_play(engine, SOUND_LOOP);
            sound_set_volume(engine, 10 + ship % 90);
            sound_set_pan(engine, ship % 201 - 100);
        }
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(1000 * (cpu_seconds() - cpuStart));
        if (std::getenv("SKYREND_BENCH_VERBOSE")) std::printf("  round %d: %.2f ms wall, %.2f ms CPU\n", round, frames.back(), cpu.back());
        for (int h : held) sound_stop(h);
        std::this_thread::sleep_for(std::chrono::milliseconds(FRAME_PAUSE_MS));
    }
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("spawn frame, 1000 ships (6000 loads of cached files): worst %.2f ms, median %.2f ms wall;\n"
                "  game thread CPU worst %.2f ms, median %.2f ms (target < 4 ms)\n",
                frames.back(), frames[frames.size() / 2], cpu.back(), cpu[cpu.size() / 2]);
    sound_shutdown();
    fs::remove_all(dir);
}

// ---- play to first sample -----------------------------------------------------

// A device thread paced in real time pulls blocks of BLOCK frames; the time
// from each play to the first frame of it in the output is counted in frames.
void play_latency() {
    Mixer mixer;
    auto samples = std::make_shared<Samples>();
    samples->channels = 1;
    samples->rate = Mixer::RATE;
    samples->pcm16.assign(4800, 16000);
    samples->frames = 4800;
    Voice* v = mixer.create_voice(samples);
    using clock = std::chrono::steady_clock;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> playedAt{0}, heardAt{0};
    std::atomic<long> blocksStarted{0}, heardInBlock{0}, heardAtIndex{0};
    std::thread device([&] {
        std::vector<float> out(2 * BLOCK);
        auto next = clock::now();
        while (!stop) {
            int64_t blockStart = clock::now().time_since_epoch().count();
            long block = ++blocksStarted;
            mixer.mix(out.data(), BLOCK);
            for (int i = 0; i < BLOCK; ++i)
                if (out[2 * static_cast<size_t>(i)] != 0 && heardAt == 0) {
                    heardInBlock = block;
                    heardAtIndex = i;
                    heardAt = blockStart + static_cast<int64_t>(i * 1e9 / Mixer::RATE);
                    break;
                }
            next += std::chrono::microseconds(BLOCK * 1000000 / Mixer::RATE);
            std::this_thread::sleep_until(next);
        }
    });
    std::mt19937 rng(3);
    std::vector<double> delays;
    long worstBlocks = 0, worstIndex = 0;
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + rng() % 9000));
        heardAt = 0;
        playedAt = clock::now().time_since_epoch().count();
        long before = blocksStarted;
        mixer.play(v, false, 1, 1, Mixer::RATE);
        while (heardAt == 0) std::this_thread::yield();
        worstBlocks = std::max(worstBlocks, heardInBlock - before);
        worstIndex = std::max(worstIndex, heardAtIndex.load());
        delays.push_back(static_cast<double>(heardAt - playedAt) * 1e-9 * Mixer::RATE);
        mixer.stop(v);
    }
    stop = true;
    device.join();
    mixer.destroy(v);
    mixer.clear();
    std::sort(delays.begin(), delays.end());
    std::printf("sound_play to first sample in the output: median %.0f frames, worst %.0f frames of wall time\n"
                "  (device buffer %d); it always came in block %ld at most after the call, at frame %ld\n",
                delays[delays.size() / 2], delays.back(), BLOCK, worstBlocks, worstIndex);
}

// One load at 1000 voices, ours and OpenAL Soft's taken in turn so both
// meet the same machine; the medians and their ratio.
void compare(const char* what, int hz, const char* alResampler, double target) {
    fixedHz = hz;
    resamplerName = alResampler;
    seconds = 2.0;
    std::vector<double> a, b;
    for (int run = 0; run < 7; ++run) {
        a.push_back(ours(1000));
        b.push_back(openal(1000));
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    double ma = a[a.size() / 2], mb = b[b.size() / 2];
    if (mb <= 0) {
        std::printf("%-34s %8.4f %10s\n", what, ma, "unavailable");
        return;
    }
    std::printf("%-34s %8.4f %8.4f (%s) %6.2f  (target <= %.1f: %s)\n", what, ma, mb, alResampler, ma / mb, target,
                ma / mb <= target ? "met" : "missed");
    fixedHz = 0;
    resamplerName = "Linear";
    seconds = 4.0;
}

}  // namespace

// With an argument, only that part: mix, compare, spawn or latency.
int main(int argc, char** argv) {
    std::string only = argc > 1 ? argv[1] : "";
    if (only == "spawn") return spawn_frames(), 0;
    if (only == "latency") return play_latency(), 0;
    if (only != "compare") {
        std::printf("Mixing N looping mono 16-bit 44.1 kHz voices at 48 kHz stereo, volume and pan of every voice\n"
                    "changed every %d ms; CPU seconds per second of audio (one thread):\n", FRAME_PAUSE_MS);
        std::printf("%6s %14s %20s %8s\n", "N", "ours (sinc)", "OpenAL Soft (linear)", "ratio");
        for (int n : {16, 256, 1000, 3000}) {
            double a = ours(n), b = openal(n);
            if (b < 0) std::printf("%6d %14.4f %20s\n", n, a, "unavailable");
            else std::printf("%6d %14.4f %20.4f %8.2f\n", n, a, b, a / b);
        }
    }
    if (only == "mix") return 0;
    std::printf("1000 voices, medians of 7 runs each, taken in turn (CPU s per s of audio):\n");
    std::printf("%-34s %8s %8s %21s\n", "load", "ours", "OpenAL", "ratio");
    compare("game's rates (22050..75000 Hz)", 0, "Linear", 0.7);
    compare("every voice at 1.5x (72000 Hz)", 72000, "11th order Sinc", 1.0);
    if (only == "compare") return 0;
    spawn_frames();
    play_latency();
    return 0;
}
