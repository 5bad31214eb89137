// The headless engine takes every text; the trace already records it. When
// the output is recorded (a WAV file), the texts are also spoken with espeak-ng into the
// captured output, queued and stopped as on the desktop. Each speak then waits
// until its text is in the mixer's stream, so the output depends on the
// virtual clock alone.
#include "platform/headless/headless.h"
#include "platform/speech.h"
#include "platform/speech/speech_engines.h"

namespace {

bool voiceless = false;

class HeadlessSpeech final : public plat::SpeechEngine {
public:
    explicit HeadlessSpeech(plat::PcmSink& sink) : sink_(sink) {}
    int speak(const std::string& utf8) override {
        if (voice_wanted()) voice_->speak(utf8);
        return 1;
    }
    int stop() override {
        if (voice_) voice_->stop();
        return 1;
    }
    const char* name() const override { return "headless"; }
    bool silent() const override { return voiceless; }
    // Kept for the voice that a recorded run starts later.
    int set_rate(int wordsPerMinute) override {
        rate_ = wordsPerMinute;
        if (voice_) voice_->set_rate(rate_);
        return 0;
    }
    int set_voice(const std::string& name) override {
        voiceName_ = name;
        if (voice_) voice_->set_voice(name);
        return 0;
    }

private:
    // The voice starts with the first text of a recorded run; the recorder
    // may be set after the speech service started.
    bool voice_wanted() {
        if (!voice_ && !tried_ && headless::recording()) {
            tried_ = true;
            voice_ = speech::make_espeak_engine(sink_, nullptr, speech::Handover::UntilSynthesised);
            if (voice_ && rate_ > 0) voice_->set_rate(rate_);
            if (voice_ && !voiceName_.empty()) voice_->set_voice(voiceName_);
        }
        return voice_ != nullptr;
    }
    plat::PcmSink& sink_;
    std::unique_ptr<plat::SpeechEngine> voice_;
    bool tried_ = false;
    int rate_ = 0;            // 0: the voice's own
    std::string voiceName_;   // "": the voice's own
};

}  // namespace

namespace headless {

void set_voiceless(bool on) { voiceless = on; }

}  // namespace headless

namespace plat {

std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    return std::make_unique<HeadlessSpeech>(sink);
}

std::string speech_engine_failure() { return ""; }

// One engine only: the choice is the real desktop's.
void speech_engine_prefer(const std::string&) {}

}  // namespace plat
