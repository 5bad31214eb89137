// The desktop's engine choice: the user's own speech-dispatcher voice when its
// daemon runs and answers, else espeak-ng inside the game, else none (see
// platform/speech/desktop_engine.cpp).
#include "platform/platform.h"
#include "platform/speech/speech_engines.h"

namespace {
std::string failure;
}

namespace plat {

std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    return speech::make_desktop_engine(sink, &failure);
}

std::string speech_engine_failure() { return failure; }

}  // namespace plat
