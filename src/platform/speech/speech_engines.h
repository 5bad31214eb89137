// The speech engines that the platforms choose from. Each one speaks UTF-8
// plain text, queued, and stops at once; none ever blocks the game thread on
// its library (each keeps every library call on a worker thread of its own).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace speech {

// How a speak hands over to the embedded engine's worker.
enum class Handover {
    Async,           // return at once: the real game
    UntilSynthesised // return once the text is in the mixer's stream (or the
                     // stream is full): virtual time stays deterministic
};

// espeak-ng inside the process, its PCM written into `sink`. Only one exists
// at a time (the library keeps global state). Returns nullptr and sets `why`
// when it cannot start.
std::unique_ptr<plat::SpeechEngine> make_espeak_engine(plat::PcmSink& sink, std::string* why = nullptr,
                                                       Handover handover = Handover::Async);

// The voices espeak-ng offers ("name  language" each); empty when it cannot
// start or an engine holds the library.
std::vector<std::string> espeak_voices();

// The desktop's speech-dispatcher, only when its daemon already runs (it is
// never spawned) and offers at least one voice. Returns nullptr and sets
// `why` otherwise.
// Its speech is played by the daemon; it reports to `sink` only when speech
// begins and ends.
std::unique_ptr<plat::SpeechEngine> make_speechd_engine(plat::PcmSink& sink, std::string* why = nullptr);

}  // namespace speech
