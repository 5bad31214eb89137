// Speech service: the game's two operations on whatever engine the platform
// found. Texts arrive and leave as UTF-8 (8-bit Windows-1252 text, which is
// not valid UTF-8, is converted). Every call is traced as the game made it,
// with or without an engine.
#include "runtime/speech.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/speech.h"
#include "platform/trace.h"
#include "runtime/sound.h"
#include "runtime/speech_sink.h"
#include "runtime/text_encoding.h"

namespace {

// Declared before the engine, so the engine (which writes into it) goes first.
SoundStreamSink sink;
std::unique_ptr<plat::SpeechEngine> engine;

// The player's voice; rate 0 and voice "" leave the engine's own.
int rate = 0;
std::string voice;
int volume = 100;
std::string lastText;
std::string choice = "auto";  // the player's engine; "none" opens none at all
bool voiceRefused = false;    // a voice name was refused and the game has not asked yet

// What a voice name can be on any engine ("en-us", "en+f3", "Microsoft Zira
// Desktop - English (United States)"): a bounded length and plain characters.
// Anything else is refused before an engine sees it.
constexpr size_t VOICE_NAME_MAX = 64;

bool plausibleVoiceName(const std::string& name) {
    if (name.size() > VOICE_NAME_MAX) return false;
    for (unsigned char c : name)
        if (c == 0 || (!std::isalnum(c) && !std::strchr(" -_+().,/'", c))) return false;
    return true;
}

// The speech stream lifts the voice 1.5 dB and holds its loudest syllables
// at +0.5 dBFS (MixerStream::CEILING), and their true peak goes a little
// past that: the speech bus plays this much under (in hundredths of a dB),
// so it stays under -1 dBTP before the limiter.
constexpr int SPEECH_HEADROOM = -200;

// An engine that plays its own audio takes the volume; otherwise it is the
// level of the speech stream in our mixer.
void pass_volume() {
    bool byEngine = engine && engine->set_volume(volume);
    sound_set_bus_volume(SOUND_BUS_SPEECH, byEngine ? 100 : volume);
    sound_set_bus_trim(SOUND_BUS_SPEECH, SPEECH_HEADROOM);
}

void pass_voice() {
    if (!engine) return;
    if (rate > 0) engine->set_rate(rate);
    if (!voice.empty()) engine->set_voice(voice);
    pass_volume();
}

}  // namespace

int speech_init_with(std::unique_ptr<plat::SpeechEngine> chosen, const std::string& why) {
    engine.reset();  // a second start replaces the first engine
    engine = std::move(chosen);
    pass_voice();
    if (engine) return 1;
    std::fprintf(stderr, "skyrend: speech is unavailable: %s\n",
                 why.empty() ? "no speech engine" : why.c_str());
    return 0;
}

int speech_init() {
    engine.reset();  // the old engine lets go of its library before the new one opens
    if (choice == "none")  // every platform honours it, whatever engines it has
        return speech_init_with(nullptr, "speech is turned off (speech = none in the settings, or --speech=none)");
    auto opened = plat::speech_engine_open(sink);
    return speech_init_with(std::move(opened), plat::speech_engine_failure());
}

int speech_speak(const std::string& text) {
    if (!text.empty()) lastText = text;
    return speech_speak_aside(text);
}

int speech_speak_aside(const std::string& text) {
    std::string utf8 = text_to_utf8(text);
    if (plat::tracing()) plat::trace("speech_speak " + json_quote(utf8));
    if (!engine) return 0;
    if (utf8.empty()) return 1;  // nothing to say, and what is queued stays
    return engine->speak(utf8);
}

int speech_stop() {
    if (plat::tracing()) plat::trace("speech_stop");
    if (!engine) return 0;
    return engine->stop();
}

void speech_shutdown() {
    engine.reset();
}

plat::PcmSink& speech_pcm_sink() { return sink; }

void speech_set_rate(int wordsPerMinute) {
    rate = wordsPerMinute;
    if (engine) engine->set_rate(rate);
}

bool speech_keeps_own_rate() { return engine && engine->keeps_own_rate(); }

void speech_set_voice(const std::string& name) {
    voice = name;
    if (!plausibleVoiceName(name)) {
        // Not quoted: it may be a whole line of garbage or control bytes.
        std::fprintf(stderr, "skyrend: the voice name is not one (over %zu characters, or characters no "
                             "voice name has); speaking with the default voice\n", VOICE_NAME_MAX);
        voice.clear();
        voiceRefused = true;
    }
    if (engine) engine->set_voice(voice);
}

int speech_rate_in_force() { return engine ? engine->rate_in_force() : 0; }

int speech_volume_in_force() { return engine ? engine->volume_in_force() : -1; }

bool speech_missing() { return engine ? engine->silent() : choice != "none"; }

bool speech_voice_refused() {
    bool byEngine = engine && engine->voice_refused();
    return std::exchange(voiceRefused, false) || byEngine;
}

void speech_set_volume(int percent) {
    volume = percent;
    pass_volume();
}

const std::string& speech_last_text() { return lastText; }

void speech_choose_engine(const std::string& chosen) {
    choice = chosen;
    plat::speech_engine_prefer(chosen);
}

std::vector<std::string> speech_voice_list() { return plat::speech_voices(); }

std::vector<std::string> speech_daemon_voice_list(std::string& why) { return plat::speech_daemon_voices(why); }
