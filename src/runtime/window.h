// Window, event pump and timing.
#pragma once

#include <cstdint>
#include <string>

int display_init();
bool first_instance();  // false: another copy runs, now in front; this one ends
// The program's own output: see platform/output.h.
void log_start();
bool output_attach();
void message_box(const std::string& text);
// 1 with the window open and the keyboard; SCREEN_BEHIND when the desktop
// refused it the foreground (no key reaches the game until the player
// switches to it); 0 without a window.
constexpr int SCREEN_BEHIND = 2;
int screen_open(int width, int height, int depth, const char* title);
void screen_windowed(bool on);  // before screen_open: a normal window, not the full screen
int window_event(int timeout_ms);
void delay_ms(int ms);
void frame_delay_ms(int ms);  // a loop's pause: a key ends it at once, the pace is kept
uint32_t elapsed_ms();
void wait_next_ms(uint32_t seen);  // returns once elapsed_ms() differs from `seen`

// End of the run.
void screen_close();
