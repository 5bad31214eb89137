// Keys and focus on the web. The page's key and focus listeners call the
// exports below (between two of the game's sleeps, never during its work), so
// a snapshot is the state the page saw last, as SDL's is on the desktop. A
// key pressed and let go between two snapshots is down in the first of them
// (TapLatch): a busy page can hand both events of a short tap over before
// the game looks.
// Auto-repeat never reaches here: the page drops repeated keydowns.
#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/tap_latch.h"
#include "platform/web/internal.h"
#include "platform/web/keymap.h"

namespace {

uint8_t held[256] = {};
plat::TapLatch taps;
bool focused = false;
char codeName[32] = {};  // the page writes a KeyboardEvent.code here before each call

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* skyrend_web_key_name() { return codeName; }

// Returns 1 when the key is one the game can read, so the page wakes a
// sleeping frame for it.
EMSCRIPTEN_KEEPALIVE int skyrend_web_key(int down) {
    codeName[sizeof codeName - 1] = '\0';
    const uint8_t code = web::scan_code(std::string_view(codeName));
    if (!code) return 0;
    held[code] = down ? 0x80 : 0;
    if (down) taps.press(code);
    return 1;
}

// A hidden tab or a window in the background loses its held keys, as a
// desktop window does: the keys let go meanwhile never reach the page.
EMSCRIPTEN_KEEPALIVE void skyrend_web_focus(int on) {
    focused = on != 0;
    if (focused) return;
    std::memset(held, 0, sizeof held);
    taps.clear();
}

}  // extern "C"

namespace web {

bool has_focus() { return focused; }

bool release_owed() { return taps.take_owed(); }

}  // namespace web

namespace plat {

int keyboard_open() { return 1; }
void keyboard_close() {}

int keyboard_snapshot(uint8_t keys[256]) {
    if (!focused) return 0;
    std::memcpy(keys, held, sizeof held);
    taps.show(keys);
    return 1;
}

}  // namespace plat
