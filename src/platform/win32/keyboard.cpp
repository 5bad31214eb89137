// Keyboard snapshots on Windows: a table of held keys that the window
// procedure moves on each key message, read after the game thread's messages
// have been taken (the menu loops never call window_event).
#include <cstdio>
#include <cstring>

#include "platform/focus_watch.h"
#include "platform/keyboard.h"
#include "platform/win32/internal.h"

namespace {

constexpr LPARAM WAS_DOWN = 1 << 30;  // an auto-repeat: the key was already down

uint8_t held[256];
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
    ++changes;
}

uint32_t key_changes() { return changes; }

void keys_lost() { std::memset(held, 0, sizeof held); }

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
    std::memcpy(keys, held, 256);
    return 1;
}

}  // namespace plat
