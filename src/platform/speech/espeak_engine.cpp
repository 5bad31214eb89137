// The embedded voice: espeak-ng synthesises on one worker thread (the library
// keeps global state, so no other thread ever calls it) and its 16-bit mono
// PCM goes into the PCM sink it was given (in the game, a stream voice that
// the mixer plays at full level in the centre).
//
// Stopping: espeak_Cancel from another thread does not stop a synchronous
// synthesis, so a stop bumps a generation number instead. The synthesis
// callback compares it before every write and aborts the text when it moved.
// The check and the write happen under the same lock as the stop's flush, so
// no sample of a stopped text can reach the stream after the flush.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include <espeak-ng/speak_lib.h>

#include "platform/speech/speech_engines.h"

namespace {

constexpr int CHUNK_MS = 10;  // small chunks: the first samples come early
constexpr auto FULL_RETRY = std::chrono::milliseconds(5);

// espeak-ng 1.51 hangs in espeak_Terminate after a synchronous start, so the
// library is started once per process and stays up; engines take turns.
std::atomic<bool> libraryInUse{false};
int libraryRate = 0;  // > 0 once started; written and read by worker threads in turn

class EspeakEngine;
thread_local EspeakEngine* synthesising = nullptr;  // the worker's engine, for the callback
int on_synth(short* wav, int samples, espeak_EVENT* events);

class EspeakEngine final : public plat::SpeechEngine {
public:
    EspeakEngine(plat::PcmSink& sink, speech::Handover handover) : sink_(sink), handover_(handover) {}
    ~EspeakEngine() override;
    bool start(std::string& why);
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override { return "espeak-ng"; }
    int set_rate(int wordsPerMinute) override;
    int set_voice(const std::string& name) override;
    bool deliver(const short* wav, int samples);  // on the worker, from the callback

private:
    struct Text {
        uint64_t seq;
        std::string utf8;
    };
    void run();
    bool start_library(std::string& why);
    bool next_text(Text& text);
    void apply_voice();
    void synthesise(const Text& text);
    bool open_stream();

    plat::PcmSink& sink_;
    const speech::Handover handover_;
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable wake_;      // the worker: a text, a stop, the end
    std::condition_variable progress_;  // the game thread: started, finished, blocked
    std::deque<Text> queue_;
    uint64_t generation_ = 0;  // moved by every stop
    uint64_t current_ = 0;     // the generation of the text being synthesised
    uint64_t queued_ = 0;      // sequence number of the last text queued
    uint64_t finished_ = 0;    // ... and of the last one done with
    bool started_ = false;
    bool ok_ = false;
    bool blocked_ = false;     // the stream is full: the worker waits for room
    bool quit_ = false;
    std::string why_;
    bool sinkOpen_ = false;    // game thread opens the sink; worker writes under lock_
    // The player's rate and voice: set by the game thread, taken by the
    // worker before its next text (only the worker calls the library).
    int rate_ = espeakRATE_NORMAL;  // words per minute
    std::string voice_ = "en";
    bool voiceChanged_ = true;      // a new engine sets both: the library keeps the last engine's
};

int on_synth(short* wav, int samples, espeak_EVENT*) {
    if (!wav || samples <= 0 || !synthesising) return 0;
    return synthesising->deliver(wav, samples) ? 0 : 1;
}

bool EspeakEngine::start(std::string& why) {
    worker_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> hold(lock_);
    progress_.wait(hold, [this] { return started_; });
    why = why_;
    return ok_;
}

EspeakEngine::~EspeakEngine() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        ++generation_;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (sinkOpen_) sink_.close();
    libraryInUse.store(false, std::memory_order_release);
}

bool EspeakEngine::start_library(std::string& why) {
    if (libraryRate <= 0) {
        libraryRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, CHUNK_MS, nullptr,
                                        espeakINITIALIZE_DONT_EXIT);
        if (libraryRate <= 0) {
            why = "espeak-ng could not start (is espeak-ng-data installed?)";
            return false;
        }
    }
    espeak_SetSynthCallback(on_synth);
    if (espeak_SetVoiceByName("en") != EE_OK) {
        why = "espeak-ng has no English voice";
        return false;
    }
    return true;
}

void EspeakEngine::run() {
    std::string why;
    bool ok = start_library(why);
    {
        std::lock_guard<std::mutex> hold(lock_);
        started_ = true;
        ok_ = ok;
        why_ = why;
    }
    progress_.notify_all();
    if (!ok) return;
    synthesising = this;
    Text text;
    while (next_text(text)) {
        apply_voice();
        synthesise(text);
    }
    synthesising = nullptr;
}

bool EspeakEngine::next_text(Text& text) {
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return false;
    text = std::move(queue_.front());
    queue_.pop_front();
    current_ = generation_;
    return true;
}

// On the worker, before a text. A voice espeak-ng does not know leaves the
// English one speaking, and says so once.
void EspeakEngine::apply_voice() {
    std::string voice;
    int rate;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!voiceChanged_) return;
        voiceChanged_ = false;
        voice = voice_;
        rate = rate_;
    }
    if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
        std::fprintf(stderr, "skyrend: espeak-ng has no voice \"%s\"; speaking English\n", voice.c_str());
        espeak_SetVoiceByName("en");
    }
    espeak_SetParameter(espeakRATE, rate, 0);
}

int EspeakEngine::set_rate(int wordsPerMinute) {
    std::lock_guard<std::mutex> hold(lock_);
    rate_ = wordsPerMinute;
    voiceChanged_ = true;
    return 1;
}

int EspeakEngine::set_voice(const std::string& name) {
    std::lock_guard<std::mutex> hold(lock_);
    voice_ = name.empty() ? "en" : name;
    voiceChanged_ = true;
    return 1;
}

// Plain text: no SSML, no phoneme input, so the game's texts are never read
// as markup.
void EspeakEngine::synthesise(const Text& text) {
    espeak_Synth(text.utf8.c_str(), text.utf8.size() + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8, nullptr, nullptr);
    {
        std::lock_guard<std::mutex> hold(lock_);
        finished_ = text.seq;
    }
    progress_.notify_all();
}

// Writes one chunk, waiting for room while the stream is full. False aborts
// the text: it was stopped, the engine ends, or the stream is gone.
bool EspeakEngine::deliver(const short* wav, int samples) {
    std::unique_lock<std::mutex> hold(lock_);
    int done = 0;
    while (done < samples) {
        if (current_ != generation_ || quit_ || !sinkOpen_) return false;
        int wrote = sink_.write(wav + done, samples - done);
        if (wrote < 0) return false;
        done += wrote;
        if (done == samples) break;
        // Nothing taken and nothing waiting to play: the stream is dead.
        if (wrote == 0 && sink_.pending() == 0) return false;
        blocked_ = true;
        progress_.notify_all();
        wake_.wait_for(hold, FULL_RETRY);
        blocked_ = false;
    }
    return true;
}

// The sound service may start after the speech service, so the sink is
// opened with the first text.
bool EspeakEngine::open_stream() {
    if (sinkOpen_) return true;
    bool opened = sink_.open(libraryRate, 1);
    std::lock_guard<std::mutex> hold(lock_);
    sinkOpen_ = opened;
    return sinkOpen_;
}

int EspeakEngine::speak(const std::string& utf8) {
    if (utf8.empty()) return 1;
    if (!open_stream()) return 0;
    std::unique_lock<std::mutex> hold(lock_);
    uint64_t seq = ++queued_;
    queue_.push_back({seq, utf8});
    wake_.notify_all();
    if (handover_ == speech::Handover::UntilSynthesised)
        progress_.wait(hold, [&] { return finished_ >= seq || blocked_; });
    return 1;
}

int EspeakEngine::stop() {
    std::lock_guard<std::mutex> hold(lock_);
    ++generation_;
    queue_.clear();
    if (sinkOpen_) sink_.flush();
    wake_.notify_all();  // a worker waiting for room gives up at once
    return 1;
}

}  // namespace

namespace speech {

std::unique_ptr<plat::SpeechEngine> make_espeak_engine(plat::PcmSink& sink, std::string* why,
                                                       Handover handover) {
    std::string reason;
    if (libraryInUse.exchange(true, std::memory_order_acquire)) {
        if (why) *why = "espeak-ng is already in use";
        return nullptr;
    }
    auto engine = std::make_unique<EspeakEngine>(sink, handover);
    if (!engine->start(reason)) {
        if (why) *why = reason;
        return nullptr;  // its destructor joins the worker and frees the library
    }
    return engine;
}

}  // namespace speech

namespace speech {

// Taken like an engine, so no engine's worker can be in the library meanwhile.
std::vector<std::string> espeak_voices() {
    std::vector<std::string> out;
    if (libraryInUse.exchange(true, std::memory_order_acquire)) return out;
    std::thread lister([&out] {
        if (libraryRate <= 0)
            libraryRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, CHUNK_MS, nullptr,
                                            espeakINITIALIZE_DONT_EXIT);
        if (libraryRate <= 0) return;
        for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) {
            // languages: a priority byte, then the name, for each language
            const char* language = (*v)->languages ? (*v)->languages + 1 : "";
            out.push_back(std::string(language) + "  " + ((*v)->name ? (*v)->name : ""));
        }
    });
    lister.join();
    libraryInUse.store(false, std::memory_order_release);
    return out;
}

}  // namespace speech
