// Windows builds have no built-in (espeak-ng) voice to list: SAPI speaks
// with the voice chosen in the system's speech settings.
#include "platform/platform.h"

namespace plat {

std::vector<std::string> speech_voices() { return {}; }
// Nor a speech daemon: a screen reader speaks with its own voice.
std::vector<std::string> speech_daemon_voices(std::string&) { return {}; }

}  // namespace plat
