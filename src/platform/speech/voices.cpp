// The voice list for `skyrend --list-voices`: the built-in engine's voices,
// which every platform that embeds espeak-ng shares.
#include "platform/speech/speech_engines.h"

namespace plat {

std::vector<std::string> speech_voices() { return speech::espeak_voices(); }

}  // namespace plat
