// The game's waits that last seconds (a sound demonstrated, the content
// check) are loops of frame passes like every screen's: the player's own keys
// and pause work in them, and each pass's keyboard snapshot takes the
// window's messages, so the window keeps answering its desktop. With no key
// pressed a wait lasts the time it stood for.
#include <algorithm>

#include "game/controls.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/window.h"

namespace {

bool timeIsUp(uint32_t end) { return static_cast<int32_t>(end - elapsed_ms()) <= 0; }

// An exact wait sleeps to one millisecond before its end, so that its last
// snapshot (which takes that millisecond in virtual time) falls on the end
// itself: a key let go up to the last moment is still acted on here.
int sleepOfPass(const WaitRules& rules, uint32_t end, bool paused) {
    if (paused || rules.ending == WaitEnding::AtAPass) return FRAME_PAUSE_MS;
    const int32_t left = static_cast<int32_t>(end - elapsed_ms());
    return std::clamp(left - 1, 0, FRAME_PAUSE_MS);
}

// Every sound holds while paused, and the game says so.
void setWaitPaused(bool on) {
    sound_pause_all(on ? 1 : 0);
    if (!on) return;
    speech_stop();
    speech_speak("Paused");
}

}  // namespace

WaitEnd waitWithPlayerKeys(int ms, const WaitRules& rules) {
    uint32_t end = elapsed_ms() + static_cast<uint32_t>(std::max(ms, 0));
    bool paused = false;
    uint32_t pausedAt = 0;
    for (;;) {
        if (!paused && timeIsUp(end)) return WaitEnd::Elapsed;
        keyboard_examine();
        playerSettingsKeys();
        if (pauseKeyReleased()) {
            paused = !paused;
            setWaitPaused(paused);
            // The paused time does not count: the wait resumes where it was.
            if (paused) pausedAt = elapsed_ms();
            else end += elapsed_ms() - pausedAt;
        }
        // Both keys are tested on every pass, so each release is seen once.
        const bool chosen = rules.choose && actionReleased(Action::Choose);
        const bool left = rules.leave && actionReleased(Action::Leave);
        if (chosen || left) {
            if (paused) setWaitPaused(false);
            return left ? WaitEnd::Left : WaitEnd::Chosen;
        }
        if (!paused && rules.ending == WaitEnding::Exactly && timeIsUp(end)) return WaitEnd::Elapsed;
        frame_delay_ms(sleepOfPass(rules, end, paused));
    }
}
