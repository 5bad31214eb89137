// What the parts of the SDL platform share. Not for use outside
// src/platform/sdl: the interface is the headers of src/platform.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace sdl {

// Our hints, set before any SDL subsystem starts: SIGINT and SIGTERM keep
// their default (they end the process), and closing the window ends nothing.
void set_hints();
// Take every pending event and hand each to its part, so the queue never grows.
void drain_events();
// One event to the part it belongs to: focus and paint to the window, device
// removal to the audio output, presses to the keyboard.
void handle_event(const SDL_Event& event);
bool window_has_focus();
bool window_is_open();
void audio_device_removed(uint32_t device);
// While the output is lost, try to get it back (at most once a second).
void audio_retry();
// The monotonic clock, and a sleep to a point of it accurate to microseconds.
int64_t monotonic_ns();
void sleep_until_ns(int64_t deadline);
// Set-1 scan code (0x80 added for E0 keys) of an SDL scancode; 0 for none.
uint8_t scan_code(int sdlScancode);
// A key went down (repeats aside): it counts as down in the next snapshot
// even if it is let go before it.
void key_pressed(const SDL_KeyboardEvent& e);
// True once after a snapshot showed down a key already let go: the next
// pass is owed its release at once (TapLatch).
bool release_owed();

}  // namespace sdl
