// Speech service: speak and stop, both asynchronous. Texts are the game's
// UTF-8 texts; one that is not valid UTF-8 is read as Windows-1252.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plat {
class PcmSink;
class SpeechEngine;
}

// Returns the engine flags: nonzero when an engine can speak, else 0.
int speech_init();
int speech_speak(const std::string& text);  // queued behind current speech
int speech_stop();                          // silence now, drop the queue
void speech_shutdown();                     // release the engine, join its thread

// The player's voice, kept across engine changes and given to every engine
// the service starts from now on.
void speech_set_rate(int wordsPerMinute);
// True while a screen reader speaks: it keeps the rate its user gave it.
bool speech_keeps_own_rate();
void speech_set_voice(const std::string& name);   // "": the engine's own
// What the player hears now when the engine keeps its user's own values (a
// daemon set up for a screen reader, until the game moves them): words per
// minute, and percent. 0 and -1 when what is in force is what the game gave.
int speech_rate_in_force();
int speech_volume_in_force();
// True once after a voice name was refused (not a plausible name, or one the
// engine does not list; said on stderr): the default voice speaks instead.
bool speech_voice_refused();
// True when the player wants speech and nothing can speak now.
bool speech_missing();
void speech_set_volume(int percent);              // 0..100
// The last text the game spoke (as speech_speak got it), to say it again.
const std::string& speech_last_text();
// Speaks like speech_speak, but the text is not the one to say again: the
// game's own remarks about its settings.
int speech_speak_aside(const std::string& text);
// The engine the next speech_init opens: "auto", "speech-dispatcher",
// "built-in" or "none".
void speech_choose_engine(const std::string& choice);
// The built-in engine's voices, for the command line.
std::vector<std::string> speech_voice_list();
// The desktop speech daemon's voices when one runs (empty otherwise; with
// `why` when it did not answer in time), for the command line.
std::vector<std::string> speech_daemon_voice_list(std::string& why);

// For tests and benchmarks: start the service on the given engine instead of
// the platform's choice. With nullptr there is no engine, and one line on
// stderr says so, giving `why`.
int speech_init_with(std::unique_ptr<plat::SpeechEngine> engine, const std::string& why = "");
// The sink the service's in-process engines write their PCM into.
plat::PcmSink& speech_pcm_sink();
