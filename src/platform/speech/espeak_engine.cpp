// The embedded voice: espeak-ng synthesises on the voice's worker thread (the
// library keeps global state, so no other thread ever calls it) and its 16-bit
// mono PCM goes into the PCM sink it was given (in the game, a stream voice
// that the mixer plays at full level in the centre).
//
// espeak_Cancel from another thread does not stop a synchronous synthesis, so
// the synthesis callback hands each chunk to PcmVoice::deliver, whose answer
// aborts the text once a stop moved the generation.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include <espeak-ng/speak_lib.h>

#include "platform/speech/pcm_voice.h"
#include "platform/speech/speech_engines.h"
#include "platform/speech/voice_names.h"

namespace {

constexpr int CHUNK_MS = 10;  // small chunks: the first samples come early

// espeak-ng 1.51 hangs in espeak_Terminate after a synchronous start, so the
// library is started once per process and stays up; engines take turns.
std::atomic<bool> libraryInUse{false};
int libraryRate = 0;  // > 0 once started; written and read by worker threads in turn

class EspeakEngine;
thread_local EspeakEngine* synthesising = nullptr;  // the worker's engine, for the callback
int on_synth(short* wav, int samples, espeak_EVENT* events);

// On a worker that holds the library: every spelling of every voice and
// variant the library lists.
void add_spellings(const espeak_VOICE* v, std::vector<std::string>& out) {
    if (v->name) out.push_back(v->name);
    // languages: a priority byte, then the name, for each language; a zero
    // priority ends them
    for (const char* l = v->languages; l && *l; l += std::strlen(l + 1) + 2) out.push_back(l + 1);
    if (v->identifier) out.push_back(v->identifier);
}

speech::VoiceNames list_names() {
    speech::VoiceNames names;
    for (const espeak_VOICE** v = espeak_ListVoices(nullptr); v && *v; ++v) add_spellings(*v, names.voices);
    espeak_VOICE variants{};
    variants.languages = "variant";
    for (const espeak_VOICE** v = espeak_ListVoices(&variants); v && *v; ++v)
        if (const char* id = (*v)->identifier) {  // "!v/f3": the "+f3" of "en+f3"
            const char* slash = std::strrchr(id, '/');
            names.variants.push_back(slash ? slash + 1 : id);
        }
    return names;
}

class EspeakEngine final : public speech::PcmVoice {
public:
    EspeakEngine(plat::PcmSink& sink, speech::Handover handover) : PcmVoice(sink, handover) {}
    ~EspeakEngine() override;
    const char* name() const override { return "espeak-ng"; }
    int set_rate(int wordsPerMinute) override;
    int set_voice(const std::string& name) override;
    bool voice_refused() override;
    using PcmVoice::deliver;  // for the callback

private:
    bool begin(std::string& why) override;
    void say(const std::string& utf8) override;
    void end() override { synthesising = nullptr; }
    int sample_rate() const override { return libraryRate; }
    void apply_voice();

    // The player's rate and voice: set by the game thread, taken by the
    // worker before its next text (only the worker calls the library).
    std::mutex settings_;
    int rate_ = espeakRATE_NORMAL;  // words per minute
    std::string voice_ = "en";
    bool voiceChanged_ = true;      // a new engine sets both: the library keeps the last engine's
    bool refused_ = false;          // a name it does not list came, not yet told above
    speech::VoiceNames listed_;     // written by begin(), before the game thread sees the engine
};

int on_synth(short* wav, int samples, espeak_EVENT*) {
    if (!wav || samples <= 0 || !synthesising) return 0;
    return synthesising->deliver(wav, samples) ? 0 : 1;
}

EspeakEngine::~EspeakEngine() {
    finish();
    libraryInUse.store(false, std::memory_order_release);
}

bool EspeakEngine::begin(std::string& why) {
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
    listed_ = list_names();
    synthesising = this;
    return true;
}

// On the worker, before a text. A voice espeak-ng does not know leaves the
// English one speaking, and says so once.
void EspeakEngine::apply_voice() {
    std::string voice;
    int rate;
    {
        std::lock_guard<std::mutex> hold(settings_);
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
    std::lock_guard<std::mutex> hold(settings_);
    rate_ = wordsPerMinute;
    voiceChanged_ = true;
    return 1;
}

int EspeakEngine::set_voice(const std::string& name) {
    std::lock_guard<std::mutex> hold(settings_);
    const std::string listed = speech::listed_spelling(name, listed_);
    voice_ = listed.empty() ? "en" : listed;
    if (!name.empty() && listed.empty()) {
        std::fprintf(stderr, "skyrend: espeak-ng lists no voice \"%s\"; speaking English\n",
                     speech::voice_quote(name).c_str());
        refused_ = true;
    }
    voiceChanged_ = true;
    return 1;
}

bool EspeakEngine::voice_refused() {
    std::lock_guard<std::mutex> hold(settings_);
    return std::exchange(refused_, false);
}

// Plain text: no SSML, no phoneme input, so the game's texts are never read
// as markup.
void EspeakEngine::say(const std::string& utf8) {
    apply_voice();
    espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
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
