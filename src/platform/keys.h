// The key numbering every layer shares: DirectInput codes, which are the
// keyboard's set-1 scan codes with 0x80 added for the keys sent with the E0
// prefix. The platforms fill snapshots in it; the game tests keys by it.
#pragma once

namespace key {
constexpr int ESCAPE = 0x01, R = 0x13, RETURN = 0x1C, LCONTROL = 0x1D, S = 0x1F, H = 0x23,
              L = 0x26, SPACE = 0x39, F12 = 0x58, UP = 0xC8, PAGEUP = 0xC9, LEFT = 0xCB,
              RIGHT = 0xCD, DOWN = 0xD0, PAGEDOWN = 0xD1, RCONTROL = 0x9D, KP_ENTER = 0x9C;
constexpr int C = 0x2E, K = 0x25;   // the main menu's sound catalogue and keys menu
// The player's own keys: speech, volumes and pause.
constexpr int F2 = 0x3C, F3 = 0x3D, F4 = 0x3E, F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42,
              P = 0x19, PAUSE = 0xC5;
}
