// Speech service: speak and stop, both asynchronous. Texts are the game's
// 8-bit texts (Windows-1252); the service converts them for the engine.
#pragma once

#include <memory>
#include <string>

namespace plat {
class PcmSink;
class SpeechEngine;
}

using SpeechCallback = void (*)(int value);

// Returns the engine flags: nonzero when an engine can speak, else 0. The
// callbacks (speech started, ended, word reached) are taken and kept; no
// engine here reports those events.
int speech_init(SpeechCallback started = nullptr, SpeechCallback ended = nullptr,
                SpeechCallback word = nullptr);
int speech_speak(const std::string& text);  // queued behind current speech
int speech_stop();                          // silence now, drop the queue
void speech_shutdown();                     // release the engine, join its thread

// For tests and benchmarks: start the service on the given engine instead of
// the platform's choice. With nullptr there is no engine, and one line on
// stderr says so, giving `why`.
int speech_init_with(std::unique_ptr<plat::SpeechEngine> engine, const std::string& why = "");
// The sink the service's in-process engines write their PCM into.
plat::PcmSink& speech_pcm_sink();
