// The browser's own voices (the Web Speech API), for a player who chose them
// with `speech = browser`. The browser plays the speech itself, outside the
// mixer, so the engine sets its rate and volume on each text and tells the
// sink when it sounds, which lets the game duck under it all the same.
#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/speech.h"
#include "platform/web/internal.h"

namespace {

// The words a minute of the browser's normal rate, near enough for every
// voice: the player's rate is given to the browser as a multiple of it.
constexpr double NORMAL_WPM = 175.0;

EM_JS(int, js_browser_voices, (), { return Module.skyrendBrowserSpeech.available(); });
EM_JS(void, js_browser_speak, (const char* text), { Module.skyrendBrowserSpeech.speak(UTF8ToString(text)); });
EM_JS(void, js_browser_stop, (), { Module.skyrendBrowserSpeech.stop(); });
EM_JS(void, js_browser_set, (double rate, double volume), { Module.skyrendBrowserSpeech.set(rate, volume); });
EM_JS(int, js_browser_speaking, (), { return Module.skyrendBrowserSpeech.speaking(); });

class BrowserSpeech;
BrowserSpeech* current = nullptr;

class BrowserSpeech final : public plat::SpeechEngine {
public:
    explicit BrowserSpeech(plat::PcmSink& sink) : sink_(sink) { current = this; }
    ~BrowserSpeech() override {
        js_browser_stop();
        sink_.sounding(false);
        current = nullptr;
    }
    int speak(const std::string& utf8) override {
        js_browser_speak(utf8.c_str());
        return 1;
    }
    int stop() override {
        js_browser_stop();
        return 1;
    }
    const char* name() const override { return "the browser's speech"; }
    int set_rate(int wordsPerMinute) override {
        rate_ = std::clamp(wordsPerMinute / NORMAL_WPM, 0.1, 10.0);
        js_browser_set(rate_, volume_);
        return 1;
    }
    int set_volume(int percent) override {
        volume_ = std::clamp(percent, 0, 100) / 100.0;
        js_browser_set(rate_, volume_);
        return 1;
    }
    // Before each mixed block: whether the browser is speaking now.
    void pump() {
        const bool on = js_browser_speaking() != 0;
        if (on != sounding_) sink_.sounding(sounding_ = on);
    }

private:
    plat::PcmSink& sink_;
    double rate_ = 1.0;
    double volume_ = 1.0;
    bool sounding_ = false;
};

}  // namespace

namespace web {

std::unique_ptr<plat::SpeechEngine> browser_speech_open(plat::PcmSink& sink, std::string& why) {
    if (!js_browser_voices()) {
        why = "the browser offers no voice";
        return nullptr;
    }
    return std::make_unique<BrowserSpeech>(sink);
}

void browser_speech_pump() {
    if (current) current->pump();
}

}  // namespace web
