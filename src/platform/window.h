// The platform's window: the display, the game's screen, its messages, and
// the rule of one copy of the game per desktop.
#pragma once

namespace plat {

int display_init();            // 1 when a display can be had, else 0
// 1 when the window is open and has the keyboard; SCREEN_BEHIND when it is
// open but the desktop refused it the foreground (the keys go elsewhere until
// the player switches to it); 0 without a window.
constexpr int SCREEN_BEHIND = 2;
int screen_open(int width, int height, int depth, const char* title);
void screen_windowed(bool on);  // before screen_open: a normal window instead of full screen
void screen_close();           // close the screen, show the cursor again
int window_event(int timeout_ms);  // take and handle at most one window event
// False when another copy of the game already runs on this desktop: it has
// been brought to the front, and this one should end before it makes a sound.
// Platforms with no such rule answer true.
bool first_instance();

}  // namespace plat
