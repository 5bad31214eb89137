// Keyboard snapshots on the real desktop: SDL's key state, refreshed here by
// pumping (the menu loops never call window_event), renumbered to set-1 codes.
// A key pressed and let go between two snapshots is down in the first of
// them: the game reads presses from snapshots, and when both events of a
// short tap are pumped together SDL's state already shows the key up.
#include <cstdio>
#include <cstring>

#include "platform/focus_watch.h"
#include "platform/keyboard.h"
#include "platform/sdl/internal.h"

namespace {

plat::FocusWatch focusWatch;  // a fresh one each time the keyboard is opened
bool pressed[256];            // set-1 codes pressed since the last snapshot, let go or not

void watch_focus(bool focused) {
    if (focusWatch.due(SDL_GetTicks(), sdl::window_is_open(), focused))
        std::fputs(plat::FocusWatch::MESSAGE, stderr);
}

}  // namespace

namespace sdl {

void key_pressed(const SDL_KeyboardEvent& e) {
    uint8_t code = scan_code(e.keysym.scancode);
    if (code && !e.repeat) pressed[code] = true;
}

}  // namespace sdl

namespace plat {

int keyboard_open() {
    focusWatch = FocusWatch();
    return 1;
}
void keyboard_close() {}

int keyboard_snapshot(uint8_t keys[256]) {
    sdl::drain_events();
    bool focused = sdl::window_has_focus();
    watch_focus(focused);
    if (!focused) {
        std::memset(pressed, 0, sizeof pressed);
        return 0;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < count; ++sc) {
        uint8_t code = sdl::scan_code(sc);
        if (state[sc] && code) keys[code] = 0x80;
    }
    for (int k = 0; k < 256; ++k)
        if (pressed[k]) keys[k] = 0x80;
    std::memset(pressed, 0, sizeof pressed);
    return 1;
}

}  // namespace plat
