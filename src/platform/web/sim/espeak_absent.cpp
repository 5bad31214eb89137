// skyrend-sim built to WebAssembly for node has no espeak-ng: its WAV runs
// carry no speech, and the trace alone records what was said (as on Windows).
#include "platform/speech/speech_engines.h"

namespace speech {

std::unique_ptr<plat::SpeechEngine> make_espeak_engine(plat::PcmSink&, std::string* why, Handover) {
    if (why) *why = "espeak-ng is not built into this program";
    return nullptr;
}

}  // namespace speech

namespace plat {

std::vector<std::string> speech_voices() { return {}; }
std::vector<std::string> speech_daemon_voices(std::string&) { return {}; }

}  // namespace plat
