// Window, event pump and timing.
#pragma once

#include <cstdint>

int display_init();
int screen_open(int width, int height, int depth, const char* title);
void screen_windowed(bool on);  // before screen_open: a normal window, not the full screen
int window_event(int timeout_ms);
void delay_ms(int ms);
uint32_t elapsed_ms();

// End of the run.
void screen_close();
