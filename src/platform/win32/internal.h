// What the parts of the Win32 platform share. Not for use outside
// src/platform/win32: the interface is platform/platform.h.
#pragma once

#include <windows.h>

#include <cstdint>

namespace win32 {

// Take every pending message of the game thread's queue and hand each to the
// window procedure, so the key table and the focus are up to date.
void drain_messages();
bool window_has_focus();
bool window_is_open();

// Keys, moved by the window procedure.
void key_message(UINT msg, WPARAM wParam, LPARAM lParam);
void keys_lost();  // the focus went away: every key counts as up
uint32_t key_changes();  // counts keys pressed or let go (repeats are not changes)
// The keyboard's set-1 scan code, 0x80 added for the E0 keys, of a key
// message; 0 for none. Auto-repeats are messages like any other.
uint8_t scan_code(WPARAM virtualKey, LPARAM lParam);

}  // namespace win32
