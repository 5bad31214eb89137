// Window, event pump, timing, random numbers and the network probe.
#pragma once

#include <cstdint>

int display_init();
int screen_open(int width, int height, int depth, const char* title);
int window_event(int timeout_ms);
void delay_ms(int ms);
uint32_t elapsed_ms();
int32_t random_int(int32_t max);  // 0..max inclusive; -1 gives the raw 32-bit step
void random_seed(uint32_t seed);
int network_init();

// End of the run, in the order shutDown calls them.
void network_shutdown();
void screen_close();
