// Keyboard snapshots on the real desktop: SDL's key state, refreshed here by
// pumping (the menu loops never call window_event), renumbered to set-1 codes.
#include <cstdio>
#include <cstring>

#include "platform/keyboard.h"
#include "platform/sdl/internal.h"

namespace {

constexpr Uint32 FOCUS_PATIENCE_MS = 5000;

// Reset when the keyboard is opened.
bool everFocused = false;
bool toldNoFocus = false;
Uint32 waitingSince = 0;

// A window that never gets the keyboard focus leaves the player hearing a
// game that no key reaches: say so once, after a few seconds of waiting.
void watch_focus(bool focused) {
    if (focused) everFocused = true;
    if (everFocused || toldNoFocus || !sdl::window_is_open()) return;
    Uint32 now = SDL_GetTicks();
    if (waitingSince == 0) waitingSince = now ? now : 1;
    if (now - waitingSince < FOCUS_PATIENCE_MS) return;
    toldNoFocus = true;
    std::fprintf(stderr, "skyrend: the game window has not had the keyboard focus for %u seconds: "
                         "no keys reach the game until it has (click it or switch to it)\n",
                 static_cast<unsigned>(FOCUS_PATIENCE_MS / 1000));
}

}  // namespace

namespace plat {

int keyboard_open() {
    everFocused = toldNoFocus = false;
    waitingSince = 0;
    return 1;
}
void keyboard_close() {}

int keyboard_snapshot(uint8_t keys[256]) {
    sdl::drain_events();
    bool focused = sdl::window_has_focus();
    watch_focus(focused);
    if (!focused) return 0;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < count; ++sc) {
        uint8_t code = sdl::scan_code(sc);
        if (state[sc] && code) keys[code] = 0x80;
    }
    return 1;
}

}  // namespace plat
