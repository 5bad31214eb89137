// The software mixer: plain portable code with no device and no threads of
// its own. The game thread creates voices and sends commands; the audio
// thread calls mix(), which applies the commands queued so far and renders.
// Nothing in mix() allocates, frees, does I/O or waits for more than the
// swap of a command list.
//
// Voices mix onto the game bus, streams (speech) onto the speech bus; each
// bus has a volume after the voices' own gains, and the game bus ducks while
// speech sounds. The sum of the buses goes through the master limiter.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/mixer_limiter.h"
#include "runtime/mixer_rate.h"
#include "runtime/mixer_samples.h"

class MixerStream;

// One playing voice per sound. Created and destroyed on the game thread; the
// fields below `audio thread` are touched only by mix() once the voice has
// been handed over with a command.
struct Voice {
    std::shared_ptr<const Samples> samples;  // kept alive until the voice is deleted
    uint32_t playSerial = 0;                 // game thread: plays commanded so far
    bool handedOver = false;                 // game thread: a command names it
    bool commandedPlaying = false;           // game thread: last command was a play
    std::atomic<uint32_t> endedSerial{0};    // audio thread: the play that ran out

    // ---- audio thread ----
    uint64_t pos = 0;            // frame position, 32.32 fixed point
    uint64_t step = 0;           // source frames per output frame, 32.32
    uint32_t serial = 0;         // the play being rendered
    float gain[2] = {0, 0};      // per channel gain now (at the end of the ramp: target)
    float target[2] = {0, 0};    // the law's value
    float delta[2] = {0, 0};     // per frame change while ramping
    int rampLeft = 0;            // frames until gain == target
    // The play a stop, free or restart cut off, fading out over FADE_FRAMES.
    struct Tail {
        uint64_t pos = 0, step = 0;
        float gain[2] = {0, 0};  // where the fade starts
        int left = 0;            // frames of fade still to render; 0: none
        bool loop = false;
    } tail;
    bool playing = false;
    bool linked = false;         // in the list: playing, or a tail still fading
    bool loop = false;
    bool releaseWhenDone = false;
    bool destroyed = false;      // let go as soon as its tail has faded
    Voice* prev = nullptr;       // the list of playing voices
    Voice* next = nullptr;
    Voice* retireNext = nullptr; // handed back to the game thread for deletion
};

class Mixer {
public:
    static constexpr int RATE = MIXER_RATE;
    // Gain changes glide across one mix block of this many frames.
    static constexpr int RAMP_FRAMES = 256;
    // A play that does not start at rest fades in, and a stop, free or
    // restart fades the old play out, over this many frames (4 ms): a step
    // in the waveform would click.
    static constexpr int FADE_FRAMES = MIXER_FADE_FRAMES;
    // Output frame k carries what the voices rendered at frame k - LATENCY
    // (the limiter's look-ahead).
    static constexpr int LATENCY = Limiter::DELAY;
    static constexpr int MAX_STREAMS = 4;
    static constexpr int BUS_GAME = 0, BUS_SPEECH = 1;
    // Sees each block's two buses after their volumes, before the limiter
    // (a headless tool writes them as stems). Runs on the audio thread.
    using BusTap = void (*)(void* user, const float* game, const float* speech, int frames);

    Mixer();
    // Builds the resampling filters every mixer reads (once per program;
    // the constructor calls it too), so that making one later is quick.
    static void prepare();
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // ---- game thread ----
    Voice* create_voice(std::shared_ptr<const Samples> samples);
    void play(Voice* v, bool loop, float gainL, float gainR, int rate);
    void stop(Voice* v);
    void set_gain(Voice* v, float gainL, float gainR);
    void set_rate(Voice* v, int rate);
    void destroy(Voice* v);             // silence now and delete (later, if the mixer holds it)
    void release_when_done(Voice* v);   // delete once it has played out
    bool is_playing(const Voice* v) const;
    void collect();                     // recycle the voices the mixer has let go
    void reserve_voices(size_t n);      // have this many ready before a rush of loads
    // With no audio thread running: apply the commands, free every voice,
    // and let the duck and the limiter go.
    void clear();
    int live_voices() const { return liveVoices; }

    // ---- any thread: buses ----
    void set_bus_gain(int bus, float gain);   // amplitude after the voices' own gains
    void set_ducking(bool on);                // the game bus ducks under speech (default on)
    // Held voices fade out, keep their place and are not heard (the game is
    // paused); let go, they fade back in. Streams go on.
    void hold_voices(bool on) { voicesHeld.store(on, std::memory_order_relaxed); }
    bool voices_held() const { return voicesHeld.load(std::memory_order_relaxed); }
    void set_speech_sounding(bool on);        // speech heard outside the streams (a daemon)
    void set_bus_tap(BusTap tap, void* user); // before the audio thread starts

    // ---- any thread: streams fed with 16-bit PCM ----
    int stream_open(int rate, int channels);
    int stream_write(int id, const int16_t* samples, int frames);
    int stream_flush(int id);
    int stream_pending(int id);
    void stream_close(int id);

    // ---- audio thread ----
    void mix(float* out, int frames);
    // Lets `frames` pass unheard (no device, or one that stalled): voices move
    // on and one-shot voices end as if played; queued stream sound is dropped.
    // Called instead of mix(), never beside it.
    void skip(int64_t frames);

private:
    enum class Op : uint8_t { Play, Stop, Gain, Rate, Destroy, Release };
    struct Command {
        Op op;
        bool loop;
        Voice* voice;
        float gain[2];
        uint64_t step;
    };

    void send(const Command& c);
    void apply_commands();
    void apply(const Command& c);
    void apply_play(Voice* v, const Command& c);
    void apply_gain(Voice* v, const Command& c);
    void link(Voice* v);
    void unlink(Voice* v);
    void retire(Voice* v);
    void render_voices(int frames);
    void render_voice(Voice* v, float* out, int frames);
    void render_play(Voice* v, float* out, int frames);
    void render_tail(Voice* v, float* out, int frames);
    void start_tail(Voice* v);
    void settle(Voice* v);
    void finish_voice(Voice* v);
    void mix_buses(float* out, int frames, bool speaking);
    float duck_fit(int frames, float& kept);
    void recycle(Voice* v);
    MixerStream* stream(int id);

    std::mutex queueLock;                 // guards `queued` only, held for a push or a swap
    std::vector<Command> queued;          // filled by the game thread
    std::vector<Command> applying;        // swapped in by mix(), keeps its capacity
    Voice* playingHead = nullptr;         // audio thread
    std::atomic<Voice*> retired{nullptr}; // audio thread pushes, game thread takes all
    int liveVoices = 0;                   // game thread: created and not yet recycled
    std::vector<Voice*> spare;            // game thread: recycled voices
    std::unique_ptr<MixerStream> streams[MAX_STREAMS];
    std::vector<float> scratch;           // resampled source of one voice, one chunk
    std::vector<float> buses[2];          // one chunk of each bus
    std::atomic<float> busTarget[2];      // any thread: the volumes asked for
    std::atomic<bool> duckOn{true};
    std::atomic<bool> voicesHeld{false};
    std::atomic<bool> outsideSpeech{false};
    BusTap tap = nullptr;
    void* tapUser = nullptr;
    // audio thread
    float busNow[2] = {1.0f, 1.0f};       // the volumes reached
    float duck = 1.0f;                    // the game bus's duck gain now
    float duckDepth = 1.0f;               // the depth held for this run of speech; 1: none
    float gamePower = 0, speechPower = 0; // the buses' mean square, followed
    int quietFrames = 1 << 20;            // frames since speech last sounded (capped)
    float gameGain = 1.0f, speechGain = 1.0f;  // the buses' gains at the end of the last chunk
    float holdGain = 1.0f;                // the voices' level: 0 held, 1 playing, between: fading
    Limiter limiter;
};
