// When to tell the player that no key reaches the game. A window that never
// gets the keyboard focus leaves the player hearing a game that ignores every
// key, with nothing on the screen to look at: after a few seconds of waiting
// the desktop platforms say so, once. A window that had the focus and lost it
// was left by the player's own choice, and nothing is said.
// Plain arithmetic on the platform's millisecond clock, shared by the desktop
// platforms.
#pragma once

#include <cstdint>

namespace plat {

class FocusWatch {
public:
    static constexpr uint32_t PATIENCE_MS = 5000;
    static constexpr const char* MESSAGE =
        "skyrend: the game window has not had the keyboard focus for 5 seconds: "
        "no keys reach the game until it has (click it or switch to it)\n";

    // Called at each keyboard snapshot, `now` in ms of a clock that may wrap.
    // True once: at the first call that finds the open window waiting for its
    // first focus for PATIENCE_MS or more. The wait starts at the first call
    // with the window open.
    bool due(uint32_t now, bool windowOpen, bool focused) {
        if (focused) everFocused = true;
        if (everFocused || told || !windowOpen) return false;
        if (!waiting) {
            waiting = true;
            since = now;
        }
        if (now - since < PATIENCE_MS) return false;
        told = true;
        return true;
    }

private:
    bool everFocused = false;
    bool told = false;
    bool waiting = false;
    uint32_t since = 0;  // when the wait began
};

}  // namespace plat
