// Keyboard service: polled snapshots in the DirectInput key numbering
// (set-1 scan codes, 0x80 added for E0-prefixed keys); -1 means any key.
#pragma once

namespace key {
constexpr int ESCAPE = 0x01, R = 0x13, RETURN = 0x1C, LCONTROL = 0x1D, S = 0x1F, H = 0x23,
              L = 0x26, SPACE = 0x39, F12 = 0x58, UP = 0xC8, PAGEUP = 0xC9, LEFT = 0xCB,
              RIGHT = 0xCD, DOWN = 0xD0, PAGEDOWN = 0xD1, RCONTROL = 0x9D, KP_ENTER = 0x9C;
constexpr int C = 0x2E;
}

int keyboard_init();
int keyboard_examine();
int key_pushed(int code);    // 0x80 when the key is down (1 for -1: any key)
int key_released(int code);  // 1 once per release, by the latch rule
void keyboard_shutdown();
