// The desktop's engine choice: the user's own speech-dispatcher voice when its
// daemon runs and answers (the built-in voice meanwhile and after: see
// platform/speech/desktop_engine.cpp), else espeak-ng inside the game, else
// none; or the one engine the player asked for ("none" never comes here).
#include "platform/speech.h"
#include "platform/speech/speech_engines.h"

namespace {
// A chosen daemon that runs but answers slowly is waited for this long.
constexpr std::chrono::milliseconds CHOSEN_DAEMON_WAIT{1500};
std::string failure;
std::string preferred = "auto";
}

namespace plat {

void speech_engine_prefer(const std::string& choice) { preferred = choice; }

std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink) {
    std::string speechd, espeak;
    if (preferred == "auto") return speech::make_desktop_engine(sink, &failure);
    // The chosen daemon may start after the game: the built-in voice speaks
    // until it answers, as after a daemon that went away.
    if (preferred == "speech-dispatcher")
        if (auto engine = speech::make_desktop_engine(sink, &speechd, CHOSEN_DAEMON_WAIT,
                                                      speech::DAEMON_RETRY, true))
            return engine;
    if (preferred != "speech-dispatcher")
        if (auto engine = speech::make_espeak_engine(sink, &espeak)) return engine;
    failure = preferred == "built-in" ? espeak
            : preferred == "speech-dispatcher" ? speechd
            : speechd + ", and " + espeak;
    return nullptr;
}

std::string speech_engine_failure() { return failure; }

}  // namespace plat
