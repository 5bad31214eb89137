// The voice lists for `skyrend --list-voices`: the built-in engine's voices,
// which every platform that embeds espeak-ng shares, and the desktop
// daemon's. A daemon with every espeak-ng language lists over ten thousand
// voices, which takes seconds (over ten on a busy machine): the list is
// given a minute, once the daemon has answered at all within five seconds.
#include "platform/speech/speech_engines.h"

namespace plat {

std::vector<std::string> speech_voices() { return speech::espeak_voices(); }

std::vector<std::string> speech_daemon_voices(std::string& why) {
    return speech::speechd_voices(std::chrono::seconds(5), std::chrono::seconds(60), why);
}

}  // namespace plat
