// The player's own keys, one place for the menus, the story reader and the
// frame loop: F2/F3 speech slower/faster, F4 say the last text again, F5/F6
// effects volume, F7/F8 speech volume. They are function keys because screen
// readers leave those alone and the game uses none of them but F12.
#include <algorithm>

#include "game/asset_paths.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/state.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/text_ops.h"
#include "settings/settings.h"

namespace {

constexpr int RATE_STEP = 25;     // words per minute: 175 reaches 450 in 11 presses
constexpr int VOLUME_STEP = 10;   // percent

// Says the new value whether or not it moved, so a player at the end of the
// range hears where they are; only a real change is written. A player who
// hears the value believes it is kept: the first change of a run that is not
// is followed by why (stderr has every failed save).
void announce(const char* what, int value, SettingsSave saved) {
    speech_stop();
    speech_speak_aside(std::string(what) + " " + text_from_number(value));
    if (saved == SettingsSave::Kept || game.settingsLossTold) return;
    game.settingsLossTold = 1;
    speech_speak_aside(saved == SettingsSave::Failed ? "Settings cannot be saved"
                                                     : "Settings are not kept, as no home folder is set");
}

// A screen reader's daemon keeps its user's rate and volume until the game
// moves them: the player's keys step from what is heard, not from the game's
// own values (a daemon at rate 60 is faster than 200 words per minute).
void changeRate(int step) {
    const int own = speech_rate_in_force();
    const int from = own > 0 ? own : settings().speechRate;
    const int rate = std::clamp(from + step, SPEECH_RATE_MIN, SPEECH_RATE_MAX);
    SettingsSave saved = SettingsSave::Kept;
    if (rate != settings().speechRate)
        saved = settings_change([rate](Settings& s) { s.speechRate = rate; });
    if (rate != from) speech_set_rate(rate);
    // The rate is the game's own voice's; a player whose screen reader speaks
    // is told once that the key leaves the reader's rate alone.
    const bool tellOwnRate = speech_keeps_own_rate() && !game.readerRateTold;
    if (tellOwnRate) game.readerRateTold = 1;
    announce(tellOwnRate ? "Your screen reader keeps its own rate. The game's own speech rate" : "Speech rate", rate,
             saved);
}

void changeEffects(int step) {
    const int volume = std::clamp(settings().effectsVolume + step, 0, 100);
    SettingsSave saved = SettingsSave::Kept;
    if (volume != settings().effectsVolume) {
        saved = settings_change([volume](Settings& s) { s.effectsVolume = volume; });
        sound_set_bus_volume(SOUND_BUS_GAME, volume);
    }
    announce("Effects volume", volume, saved);
}

// The floor keeps the announcement audible, and with it the way back up.
void changeSpeechVolume(int step) {
    const int own = speech_volume_in_force();
    const int from = own >= 0 ? own : settings().speechVolume;
    const int volume = std::clamp(from + step, SPEECH_VOLUME_MIN, 100);
    SettingsSave saved = SettingsSave::Kept;
    if (volume != settings().speechVolume)
        saved = settings_change([volume](Settings& s) { s.speechVolume = volume; });
    if (volume != from) speech_set_volume(volume);
    announce("Speech volume", volume, saved);
}

void repeatLastText() {
    speech_stop();
    speech_speak(speech_last_text());
}

}  // namespace

void applyPlayerSettings() {
    const Settings& s = settings();
    speech_choose_engine(speech_choice_name(s.speech));
    speech_set_rate(s.speechRate);
    speech_set_voice(s.voice);
    speech_set_volume(s.speechVolume);
    sound_set_bus_volume(SOUND_BUS_GAME, s.effectsVolume);
    sound_set_ducking(s.ducking ? 1 : 0);   // the mix decides how deep and how fast
}

// A voice the engine cannot use was replaced by the default one: the player
// hears why their voice is not the one they chose. Asked on every pass, since
// a daemon answers for its voices later.
void tellVoiceRefused() {
    if (speech_voice_refused())
        speech_speak_aside("The chosen voice is not available; speaking with the default voice.");
}

// A start without the keyboard, without a sound device or without a voice is
// told as far as it can be: a screen reader speaks without our sound device;
// with no voice at all one cue sounds (the log and stderr say why).
void tellStartProblems(bool soundOpen, bool inFront) {
    if (!inFront)
        speech_speak_aside("The game window does not have the keyboard. Press Alt+Tab until you reach "
                           "Skyrend, or click its window.");
    if (!soundOpen)
        speech_speak_aside("No sound device was found. The game goes on, and sounds as soon as one is there.");
    if (!speech_missing()) return;
    int cue = sound_load(ANY_ID, asset::UNAVAILABLE);
    sound_play(cue);
    sound_release_when_finished(cue);
}

// Every key is tested on every pass, so each release is seen once.
void playerSettingsKeys() {
    tellVoiceRefused();
    if (actionReleased(Action::SpeechSlower)) changeRate(-RATE_STEP);
    if (actionReleased(Action::SpeechFaster)) changeRate(RATE_STEP);
    if (actionReleased(Action::SayAgain)) repeatLastText();
    if (actionReleased(Action::EffectsDown)) changeEffects(-VOLUME_STEP);
    if (actionReleased(Action::EffectsUp)) changeEffects(VOLUME_STEP);
    if (actionReleased(Action::SpeechSofter)) changeSpeechVolume(-VOLUME_STEP);
    if (actionReleased(Action::SpeechLouder)) changeSpeechVolume(VOLUME_STEP);
}
