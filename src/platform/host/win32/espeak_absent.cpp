// Windows builds have no espeak-ng: the embedded voice is never there, so
// the headless platform's WAV runs carry no speech and the trace alone
// records what was said.
#include "platform/speech/speech_engines.h"

namespace speech {

std::unique_ptr<plat::SpeechEngine> make_espeak_engine(plat::PcmSink&, std::string* why, Handover) {
    if (why) *why = "espeak-ng is not built into this program";
    return nullptr;
}

}  // namespace speech
