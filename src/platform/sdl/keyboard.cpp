// Keyboard snapshots on the real desktop: SDL's key state, refreshed here by
// pumping (the menu loops never call window_event), renumbered to set-1 codes.
// A key pressed and let go between two snapshots is down in the first of
// them (TapLatch): when both events of a short tap are pumped together SDL's
// state already shows the key up.
#include <cstdio>
#include <cstring>

#include "platform/focus_watch.h"
#include "platform/keyboard.h"
#include "platform/sdl/internal.h"
#include "platform/tap_latch.h"

namespace {

plat::FocusWatch focusWatch;  // a fresh one each time the keyboard is opened
plat::TapLatch taps;

void watch_focus(bool focused) {
    if (focusWatch.due(SDL_GetTicks(), sdl::window_is_open(), focused))
        std::fputs(plat::FocusWatch::MESSAGE, stderr);
}

}  // namespace

namespace sdl {

void key_pressed(const SDL_KeyboardEvent& e) {
    if (!e.repeat) taps.press(scan_code(e.keysym.scancode));
}

bool release_owed() { return taps.take_owed(); }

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
        taps.clear();
        return 0;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    std::memset(keys, 0, 256);
    for (int sc = 0; sc < count; ++sc) {
        uint8_t code = sdl::scan_code(sc);
        if (state[sc] && code) keys[code] = 0x80;
    }
    taps.show(keys);
    return 1;
}

}  // namespace plat
