// Speech on the web: espeak-ng compiled to WebAssembly runs in a worker of
// the page (its own module, so it never holds up the game), and its 16-bit
// mono PCM comes back to the page, which queues it by text generation. Before
// each block it mixes, the device moves that PCM into the sink (the mixer's
// speech stream), so speech ducks the game as the desktop's built-in voice
// does. A stop moves the generation: the worker's PCM of older texts is
// dropped by the page, and what the sink holds is flushed.
//
// A player who chose `speech = browser` hears the browser's own voices
// instead (browser_speech.cpp); where the browser has none, this voice.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/speech.h"
#include "platform/web/internal.h"

namespace {

constexpr int PUMP_FRAMES = 2048;

EM_JS(int, js_speech_rate, (), { return Module.skyrendSpeech.rate(); });
EM_JS(void, js_speech_speak, (const char* text), { Module.skyrendSpeech.speak(UTF8ToString(text)); });
EM_JS(void, js_speech_stop, (), { Module.skyrendSpeech.stop(); });
EM_JS(void, js_speech_set, (const char* what, int number, const char* text),
      { Module.skyrendSpeech.set(UTF8ToString(what), number, UTF8ToString(text)); });
// Copies up to `max` frames of the oldest queued PCM to `out` without taking them.
EM_JS(int, js_speech_peek, (int16_t* out, int max), { return Module.skyrendSpeech.peek(out, max); });
EM_JS(void, js_speech_take, (int frames), { Module.skyrendSpeech.take(frames); });
EM_JS(const char*, js_speech_failure, (), { return stringToNewUTF8(Module.skyrendSpeech.failure()); });

class WebSpeech;
WebSpeech* current = nullptr;  // the one engine: the worker's library is shared
std::string failure;
std::string preferred = "auto";
int16_t pcm[PUMP_FRAMES];

class WebSpeech final : public plat::SpeechEngine {
public:
    WebSpeech(plat::PcmSink& sink, int rate) : sink_(sink), rate_(rate) { current = this; }
    ~WebSpeech() override {
        js_speech_stop();
        sink_.close();
        current = nullptr;
    }
    int speak(const std::string& utf8) override {
        js_speech_speak(utf8.c_str());
        return 1;
    }
    int stop() override {
        js_speech_stop();
        sink_.flush();
        return 1;
    }
    const char* name() const override { return "espeak-ng (WebAssembly)"; }
    int set_rate(int wordsPerMinute) override {
        js_speech_set("rate", wordsPerMinute, "");
        return 1;
    }
    int set_voice(const std::string& name) override {
        js_speech_set("voice", 0, name.c_str());
        return 1;
    }

    // The sound service starts after the speech service: the sink is opened
    // with the first PCM that finds it up.
    void pump() {
        if (!open_ && !(open_ = sink_.open(rate_, 1))) return;
        for (int n; (n = js_speech_peek(pcm, PUMP_FRAMES)) > 0;) {
            const int taken = sink_.write(pcm, n);
            if (taken > 0) js_speech_take(taken);
            if (taken < n) return;  // the stream is full: the rest waits for the next block
        }
    }

private:
    plat::PcmSink& sink_;
    int rate_;
    bool open_ = false;
};

}  // namespace

namespace web {

void speech_pump() {
    if (current) current->pump();
    browser_speech_pump();
}

}  // namespace web

namespace plat {

std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    if (preferred == "browser") {
        std::string why;
        if (auto engine = web::browser_speech_open(sink, why)) return engine;
        std::fprintf(stderr, "skyrend: %s; speaking with the built-in voice\n", why.c_str());
    }
    const int rate = js_speech_rate();
    if (rate <= 0) {
        const char* why = js_speech_failure();
        failure = why;
        free(const_cast<char*>(why));
        return nullptr;
    }
    return std::make_unique<WebSpeech>(sink, rate);
}

std::string speech_engine_failure() { return failure; }

// "browser" picks the browser's own voices; any other choice, the built-in one.
void speech_engine_prefer(const std::string& choice) { preferred = choice; }

// The voices are the worker's; the game lists them only on the command line,
// which a page has not.
std::vector<std::string> speech_voices() { return {}; }
std::vector<std::string> speech_daemon_voices(std::string&) { return {}; }

}  // namespace plat
