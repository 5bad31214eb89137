// One game: the frame loop and the keys of a game. All game time counts
// frames; a frame is the work below plus a 16 ms sleep (a key ends it at once,
// the next one sleeps what it did not) and one window step.
#include "game/asset_paths.h"
#include "game/controls.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/text_ops.h"
#include "runtime/window.h"
#include "settings/settings.h"

void (*frameEndHook)(int frameNumber) = nullptr;

namespace {

// A status report cuts off whatever is being spoken.
void speakStatus(const std::string& text) {
    speech_stop();
    speech_speak(text);
}

// Each press loads its cue afresh; the cue it replaces is never played again.
void switchRadar() {
    if (game.cueSound != 0) sound_release_when_finished(game.cueSound);
    if (game.radarOn == 0) {
        game.radarOn = 1;
        game.cueSound = sound_load(ANY_ID, asset::RADAR_ON);
    } else {
        game.radarOn = 0;
        game.cueSound = sound_load(ANY_ID, asset::RADAR_OFF);
    }
    sound_play(game.cueSound);
}

// Jumps to the end of the story: this frame's progression check reads the
// last chapter and starts the endless phase.
void skipToEndlessPhase() {
    game.shipCount = 5;
    game.maxShipType = 5;
    game.shipsKilled = 180;
    game.storyStage = 5;
}

void setPaused(int on) {
    game.paused = on;
    sound_pause_all(on);
    if (on) {
        speech_stop();
        speech_speak("Paused");
    }
}

// True while the game is paused: the pass then moves nothing. Losing the
// keyboard pauses too (unless the player turned that off); getting it back
// does not resume, so a player who comes back finds the game where they left.
// Only a loss counts: a window that never had the keys (no display) would
// otherwise hold the game paused for good.
bool pauseControls(bool focused, bool& hadFocus) {
    const int pressed = pauseKeyReleased();
    const bool lost = hadFocus && !focused;
    hadFocus = focused;
    if (lost && !game.paused && settings().pauseOnFocusLoss) setPaused(1);
    else if (pressed) setPaused(game.paused ? 0 : 1);
    return game.paused != 0;
}

}  // namespace

// Every key is tested once per frame, in this order, so that each release is
// seen exactly once; when L, H and S all come at once the last one is heard.
void handleControls() {
    if (actionReleased(Action::JumpToEnd)) skipToEndlessPhase();
    if (actionReleased(Action::Landed)) speakStatus(text_from_number(game.shipsLanded) + " ships landed");
    if (actionReleased(Action::Health)) speakStatus("Your health: " + text_from_number(game.player.health));
    if (actionReleased(Action::Kills)) speakStatus("Ships killed: " + text_from_number(game.shipsKilled));
    if (actionReleased(Action::Radar)) switchRadar();
    musicVolumeKeys(game.gameMusic);
    if (actionHeld(Action::Left)) moveLeft();
    if (actionHeld(Action::Right)) moveRight();
    if (actionHeld(Action::Fire)) chargeLaser();
    if (actionReleased(Action::Fire)) fireLaser();
    if (actionReleased(Action::Leave)) {
        destroyAllShips();
        setEndlessField(false);
        speakSummary();
        game.gameOver = 1;
    }
}

// Runs until the game ends: Escape here, or death in advanceProgression.
// A story read by the progression holds the frame until it is over. A paused
// pass only waits: no frame is counted, so the game resumes frame for frame.
void frameLoop() {
    game.gameOver = 0;
    game.paused = 0;
    bool hadFocus = false;
    for (int frame = 1;;) {
        const bool focused = keyboard_examine() != 0;
        playerSettingsKeys();
        if (pauseControls(focused, hadFocus)) {
            frame_delay_ms(FRAME_PAUSE_MS);
            window_event(1);
            continue;
        }
        handleControls();
        if (game.gameOver) return;
        updateShips();
        updateShipSounds();
        advanceProgression();
        if (game.gameOver) return;
        if (game.radarOn == 1) radarScan();
        frame_delay_ms(FRAME_PAUSE_MS);
        window_event(1);
        if (frameEndHook != nullptr) frameEndHook(frame);
        ++frame;
    }
}
