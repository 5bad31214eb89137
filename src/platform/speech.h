// The platform's speech engines: what an engine is, where it hands its PCM,
// and the choice of the best one the platform has.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// Where an engine that synthesises inside the process hands its 16-bit PCM.
// The layer above supplies it (a stream voice of its mixer), so an engine
// never sees the sound service. Every call may come from any thread.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual bool open(int rate, int channels) = 0;  // once, before the first write
    // Frames taken (fewer when full: try again soon); below 0 the sink is gone.
    virtual int write(const int16_t* samples, int frames) = 0;
    virtual int pending() = 0;   // frames taken but not yet played
    virtual void flush() = 0;    // drop everything not yet played
    virtual void close() = 0;
    // An engine whose audio does not pass through the sink (a speech daemon
    // playing it itself) says when its speech begins and ends, so the layer
    // above can treat it as speech all the same (e.g. duck the game under it).
    virtual void sounding(bool on) { (void)on; }
};

// An engine speaks UTF-8 plain text asynchronously, queued; stop silences the
// current text and drops the queue at once. Neither call may block the game.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual int speak(const std::string& utf8) = 0;
    virtual int stop() = 0;
    virtual const char* name() const = 0;
    // The player's choices, taken from the next text on. Each returns 1 when
    // the engine applies it itself; 0 leaves it to the layer above (an engine
    // whose PCM passes through the sink is made louder or softer there).
    virtual int set_rate(int wordsPerMinute) { (void)wordsPerMinute; return 0; }
    virtual int set_voice(const std::string& name) { (void)name; return 0; }
    virtual int set_volume(int percent) { (void)percent; return 0; }
    // True once after the engine refused a voice name it does not list (it
    // then speaks with its default voice and has said why on stderr). Never
    // give a name to an engine's library before checking it: espeak-ng and a
    // daemon's module crash on names they do not know.
    virtual bool voice_refused() { return false; }
    // A screen reader speaks at the rate its user gave it, which no game may
    // change: the player's rate keys then have nothing to change in it.
    virtual bool keeps_own_rate() const { return false; }
    // True while nothing can speak (no voice, and no screen reader yet).
    virtual bool silent() const { return false; }
    // What the player hears while the game has not moved them yet: a daemon
    // set up for a screen reader keeps its user's rate (words per minute) and
    // volume (percent) until then, and the player's keys step from those.
    // 0 when the rate in force is the one the game gave, or is unknown; -1
    // likewise for the volume.
    virtual int rate_in_force() { return 0; }
    virtual int volume_in_force() { return -1; }
};
// The best engine this platform has, or nullptr when none can speak. An
// engine that synthesises in the process writes into `sink`, which outlives it.
std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink);
// Why the last speech_engine_open() found none, in a few plain words.
std::string speech_engine_failure();
// The player's engine choice for the next speech_engine_open(): "auto" (the
// desktop's when its daemon runs, else the built-in one), "speech-dispatcher",
// "built-in" ("none" is handled above the platform, which is never asked to
// open an engine then). A platform with one engine only may ignore it.
void speech_engine_prefer(const std::string& choice);
// The voices the built-in engine offers, one "name  language" line each.
std::vector<std::string> speech_voices();
// The voices of the desktop's speech daemon when one runs, in the same form;
// empty when none runs (one is never started), and with `why` when it did
// not answer in time.
std::vector<std::string> speech_daemon_voices(std::string& why);

}  // namespace plat
