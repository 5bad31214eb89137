// What the parts of the Win32 platform share. Not for use outside
// src/platform/win32: the interface is the headers of src/platform.
#pragma once

#include <windows.h>

#include <cstdint>

namespace win32 {

// The class of the game's window, by which a second copy finds the first.
inline constexpr wchar_t WINDOW_CLASS[] = L"SkyrendWindow";
// Posted by a second copy to the first one's window: come to the front.
// Only the window's own process may reliably take the foreground back.
UINT show_yourself_message();

// Take every pending message of the game thread's queue and hand each to the
// window procedure, so the key table and the focus are up to date.
void drain_messages();
bool window_has_focus();
bool window_is_open();
bool on_window_thread();  // the window is open and the calling thread is its own

// Keys, moved by the window procedure.
void key_message(UINT msg, WPARAM wParam, LPARAM lParam);
void keys_lost();  // the focus went away: every key counts as up
// The snapshot's keys: those held, and those pressed since the last
// snapshot though let go again (a tap shorter than a frame).
void keys_seen(uint8_t keys[256]);
uint32_t key_changes();  // counts keys pressed or let go (repeats are not changes)
// True once after a snapshot showed down a key already let go: the next
// pass is owed its release at once (TapLatch).
bool release_owed();
// The keyboard's set-1 scan code, 0x80 added for the E0 keys, of a key
// message; 0 for none. Auto-repeats are messages like any other.
// The letters A to Z follow the layout (the code of the letter on the US
// layout the game counts in).
uint8_t scan_code(WPARAM virtualKey, LPARAM lParam);
// True for the left Control that Windows sends ahead of right Alt for AltGr;
// `next` is the key message after it in the queue.
bool is_altgr_control(const MSG& message, const MSG& next);

}  // namespace win32
