// Key messages to the keyboard's set-1 scan codes: bits 16-23 of lParam hold
// the scan code and bit 24 says it came with the E0 prefix, which is the
// numbering the game's key codes use (0x80 added for E0). So right Control
// (0x9D), keypad Enter (0x9C) and the arrows beside the keypad stay apart
// from left Control, Return and the keypad's own arrows.
#include "platform/win32/internal.h"

namespace {
constexpr LPARAM EXTENDED = 1 << 24;
constexpr uint8_t NUMLOCK = 0x45;
constexpr uint8_t PAUSE = 0xC5;
}  // namespace

namespace win32 {

uint8_t scan_code(WPARAM virtualKey, LPARAM lParam) {
    // Windows swaps these two: Num Lock arrives extended, Pause (E1 45) not.
    if (virtualKey == VK_NUMLOCK) return NUMLOCK;
    if (virtualKey == VK_PAUSE) return PAUSE;
    uint8_t scan = static_cast<uint8_t>((lParam >> 16) & 0x7F);
    if (scan == 0) return 0;  // keys made up by software, with no scan code
    return static_cast<uint8_t>(scan | ((lParam & EXTENDED) ? 0x80 : 0));
}

}  // namespace win32
