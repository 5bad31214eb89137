// The desktop's engine choice: the user's own speech-dispatcher voice when its
// daemon runs, else espeak-ng inside the game, else none.
#include "platform/platform.h"
#include "platform/speech/speech_engines.h"

namespace {
std::string failure;
}

namespace plat {

std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    std::string speechd, espeak;
    if (auto engine = speech::make_speechd_engine(sink, &speechd)) return engine;
    if (auto engine = speech::make_espeak_engine(sink, &espeak)) return engine;
    failure = speechd + ", and " + espeak;
    return nullptr;
}

std::string speech_engine_failure() { return failure; }

}  // namespace plat
