// The Windows speech choice. A player who runs a screen reader is spoken to
// by it: NVDA if it runs, else JAWS if it runs, else the game's own SAPI
// voice ("auto"); "screen-reader" and "sapi" take only those. A reader may
// start late, exit mid-game and come back: each is asked again every second
// in the background, the game turns to SAPI when its reader goes away (SAPI
// says what the reader had not said yet) and back to the reader when it is
// there again, at a stop or once SAPI has nothing left to say, so two voices
// never speak over each other. Each change is one line on stderr.
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/speech.h"
#include "platform/win32/reader.h"
#include "platform/win32/speech_sapi.h"

namespace {

constexpr std::chrono::milliseconds RETRY{1000};
// How long the start waits for the readers' first answer (a reader that
// answers later is taken when it does).
constexpr std::chrono::milliseconds DECIDE{500};

std::string failure;
std::string preferred = "auto";

class ChoiceEngine final : public plat::SpeechEngine {
public:
    ChoiceEngine(plat::PcmSink& sink, std::vector<std::unique_ptr<win32::ReaderVoice>> readers,
                 std::unique_ptr<plat::SpeechEngine> sapi)
        : sink_(sink), readers_(std::move(readers)), sapi_(std::move(sapi)) {}
    ~ChoiceEngine() override {
        readers_.clear();  // their threads end before SAPI's
    }
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override { return reader() ? reader()->name() : sapi_ ? sapi_->name() : "none"; }
    // The rate is SAPI's, and the readers' estimate of how long a text takes.
    int set_rate(int wordsPerMinute) override {
        for (auto& r : readers_) r->set_rate(wordsPerMinute);
        return sapi_ ? sapi_->set_rate(wordsPerMinute) : 0;
    }
    int set_voice(const std::string& voice) override { return sapi_ ? sapi_->set_voice(voice) : 0; }
    int set_volume(int percent) override { return sapi_ ? sapi_->set_volume(percent) : 0; }
    bool voice_refused() override { return sapi_ && sapi_->voice_refused(); }
    bool keeps_own_rate() const override { return reader() != nullptr; }
    bool silent() const override { return !reader() && !sapi_; }
    void follow(bool atStop);

private:
    win32::ReaderVoice* reader() const { return current_ < 0 ? nullptr : readers_[current_].get(); }
    int best_ready() const;

    plat::PcmSink& sink_;
    std::vector<std::unique_ptr<win32::ReaderVoice>> readers_;  // in the order they are preferred
    std::unique_ptr<plat::SpeechEngine> sapi_;                  // none when SAPI cannot speak
    int current_ = -1;                                          // the reader that speaks; -1: SAPI
};

int ChoiceEngine::best_ready() const {
    for (size_t i = 0; i < readers_.size(); ++i)
        if (readers_[i]->state() == win32::ReaderState::Ready) return static_cast<int>(i);
    return -1;
}

void ChoiceEngine::follow(bool atStop) {
    if (win32::ReaderVoice* gone = reader(); gone && gone->state() == win32::ReaderState::Absent) {
        std::deque<std::string> unsaid = gone->take_unsaid();
        current_ = -1;
        if (sapi_)
            std::fprintf(stderr, "skyrend: %s went away; speaking with %s\n", gone->name(), sapi_->name());
        else
            std::fprintf(stderr, "skyrend: %s went away; speech is unavailable until a screen reader runs\n",
                         gone->name());
        if (sapi_)
            for (const auto& text : unsaid) sapi_->speak(text);
    }
    int best = best_ready();
    if (best == current_ || best < 0) return;
    if (current_ < 0 && sapi_ && !atStop && sink_.pending() > 0) return;  // not over SAPI's sentence
    current_ = best;
    std::fprintf(stderr, "skyrend: %s runs; speaking through it\n", reader()->name());
}

int ChoiceEngine::speak(const std::string& utf8) {
    follow(false);
    if (win32::ReaderVoice* r = reader()) return r->speak(utf8);
    return sapi_ ? sapi_->speak(utf8) : 0;
}

// The choice moves first: a reader taken back hears the stop too (it
// silences what the reader was saying of its own), and the texts a reader
// that went away had left are dropped with the rest.
int ChoiceEngine::stop() {
    follow(true);
    if (sapi_) sapi_->stop();
    if (win32::ReaderVoice* r = reader()) r->stop();
    return 1;
}

}  // namespace

namespace plat {

// The readers are asked while SAPI starts (its test text takes a moment).
std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    std::vector<std::unique_ptr<win32::ReaderVoice>> readers;
    if (preferred != "sapi") {
        readers.push_back(std::make_unique<win32::ReaderVoice>(win32::nvda_reader(), sink, RETRY));
        readers.push_back(std::make_unique<win32::ReaderVoice>(win32::jaws_reader(), sink, RETRY));
    }
    std::unique_ptr<SpeechEngine> sapi;
    if (preferred != "screen-reader") sapi = win32::open_sapi_engine(sink, failure);
    if (preferred == "sapi") return sapi;
    for (auto& r : readers) r->wait_known(DECIDE);
    auto engine = std::make_unique<ChoiceEngine>(sink, std::move(readers), std::move(sapi));
    engine->follow(true);
    if (engine->silent()) {
        std::string why = preferred == "screen-reader" ? "no screen reader runs" : failure;
        std::fprintf(stderr, "skyrend: speech is unavailable until a screen reader runs: %s\n", why.c_str());
    }
    return engine;
}

std::string speech_engine_failure() { return failure; }

// "auto" and the desktop's names (a settings file from Linux) choose as
// "auto" does; "screen-reader" and "sapi" force one.
void speech_engine_prefer(const std::string& choice) { preferred = choice; }

}  // namespace plat
