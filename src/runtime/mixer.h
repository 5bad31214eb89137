// The software mixer: plain portable code with no device and no threads of
// its own. The game thread creates voices and sends commands; the audio
// thread calls mix(), which applies the commands queued so far and renders.
// Nothing in mix() allocates, frees, does I/O or waits for more than the
// swap of a command list.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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
    bool playing = false;
    bool loop = false;
    bool releaseWhenDone = false;
    Voice* prev = nullptr;       // the list of playing voices
    Voice* next = nullptr;
    Voice* retireNext = nullptr; // handed back to the game thread for deletion
};

class Mixer {
public:
    static constexpr int RATE = MIXER_RATE;
    // Gain changes glide across one mix block of this many frames.
    static constexpr int RAMP_FRAMES = 256;
    static constexpr int MAX_STREAMS = 4;

    Mixer();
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
    // With no audio thread running: apply the commands and free every voice.
    void clear();
    int live_voices() const { return liveVoices; }

    // ---- any thread: streams fed with 16-bit PCM ----
    int stream_open(int rate, int channels);
    int stream_write(int id, const int16_t* samples, int frames);
    int stream_flush(int id);
    int stream_pending(int id);
    void stream_close(int id);

    // ---- audio thread ----
    void mix(float* out, int frames);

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
    void link(Voice* v);
    void unlink(Voice* v);
    void retire(Voice* v);
    void render_voice(Voice* v, float* out, int frames);
    void finish_voice(Voice* v);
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
};
