// The platform's keyboard: snapshots of the held keys in the numbering of
// platform/keys.h.
#pragma once

#include <cstdint>

namespace plat {

int keyboard_open();           // 1 when a keyboard can be read
// Fill keys[256] in the DirectInput numbering (0x80 = down). Returns 0 without
// touching keys while the program window lacks the keyboard focus.
int keyboard_snapshot(uint8_t keys[256]);
void keyboard_close();

}  // namespace plat
