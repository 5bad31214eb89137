// Keyboard snapshots on Windows: a table of held keys that the window
// procedure moves on each key message, read after the game thread's messages
// have been taken (the menu loops never call window_event). A key pressed and
// let go between two snapshots is down in the first of them (TapLatch): on a
// loaded machine both messages of a short tap can wait in the queue for the
// same snapshot.
#include <cstdio>
#include <cstring>

#include "platform/focus_watch.h"
#include "platform/keyboard.h"
#include "platform/tap_latch.h"
#include "platform/win32/internal.h"

namespace {

constexpr LPARAM WAS_DOWN = 1 << 30;  // an auto-repeat: the key was already down

uint8_t held[256];
plat::TapLatch taps;
uint32_t changes = 0;  // keys pressed or let go so far: a frame's sleep ends at one

plat::FocusWatch focusWatch;  // a fresh one each time the keyboard is opened

void watch_focus(bool focused) {
    if (focusWatch.due(GetTickCount(), win32::window_is_open(), focused))
        std::fputs(plat::FocusWatch::MESSAGE, stderr);
}

}  // namespace

namespace win32 {

void key_message(UINT msg, WPARAM wParam, LPARAM lParam) {
    bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    if (down && (lParam & WAS_DOWN)) return;
    uint8_t code = scan_code(wParam, lParam);
    if (code) held[code] = down ? 0x80 : 0;
    if (down) taps.press(code);
    ++changes;
}

void keys_seen(uint8_t keys[256]) {
    std::memcpy(keys, held, sizeof held);
    taps.show(keys);
}

uint32_t key_changes() { return changes; }

bool release_owed() { return taps.take_owed(); }

void keys_lost() {
    std::memset(held, 0, sizeof held);
    taps.clear();
}

}  // namespace win32

namespace plat {

int keyboard_open() {
    focusWatch = FocusWatch();
    return 1;
}
void keyboard_close() {}

int keyboard_snapshot(uint8_t keys[256]) {
    win32::drain_messages();
    bool focused = win32::window_has_focus();
    watch_focus(focused);
    if (!focused) return 0;
    win32::keys_seen(keys);
    return 1;
}

}  // namespace plat
