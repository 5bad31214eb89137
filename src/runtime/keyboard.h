// Keyboard service: polled snapshots in the DirectInput key numbering
// (platform/keys.h); -1 means any key.
#pragma once

#include "platform/keys.h"

int keyboard_init();
int keyboard_examine();
int key_pushed(int code);    // 0x80 when the key is down (1 for -1: any key)
int key_released(int code);  // 1 once per release, by the latch rule
void keyboard_shutdown();
