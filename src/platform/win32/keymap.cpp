// Key messages to the keyboard's set-1 scan codes: bits 16-23 of lParam hold
// the scan code and bit 24 says it came with the E0 prefix, which is the
// numbering the game's key codes use (0x80 added for E0). So right Control
// (0x9D), keypad Enter (0x9C) and the arrows beside the keypad stay apart
// from left Control, Return and the keypad's own arrows. The letters are the
// exception: they follow the layout, so a Dvorak, Colemak or Bépo player
// presses the letter the game names (R for reports, P for pause), wherever
// it sits; Control, the arrows and the function keys stay where they are.
#include "platform/win32/internal.h"

namespace {
constexpr LPARAM EXTENDED = 1 << 24;
constexpr uint8_t NUMLOCK = 0x45;
constexpr uint8_t PAUSE = 0xC5;
// The code each letter A to Z has in the game's numbering (the US layout's
// scan codes).
constexpr uint8_t LETTER_CODES[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool is_key_up(UINT message) { return message == WM_KEYUP || message == WM_SYSKEYUP; }
}  // namespace

namespace win32 {

uint8_t scan_code(WPARAM virtualKey, LPARAM lParam) {
    // Windows swaps these two: Num Lock arrives extended, Pause (E1 45) not.
    if (virtualKey == VK_NUMLOCK) return NUMLOCK;
    if (virtualKey == VK_PAUSE) return PAUSE;
    // The virtual key of a letter key is the letter the layout puts there,
    // with or without a scan code (an on-screen keyboard may send none).
    if (virtualKey >= 'A' && virtualKey <= 'Z') return LETTER_CODES[virtualKey - 'A'];
    uint8_t scan = static_cast<uint8_t>((lParam >> 16) & 0x7F);
    if (scan == 0) return 0;  // other keys made up by software, with no scan code
    return static_cast<uint8_t>(scan | ((lParam & EXTENDED) ? 0x80 : 0));
}

// AltGr arrives as a left Control that no key made, then right Alt, both
// stamped with the same time; taken as a key, the Control would charge and
// fire the laser whenever a player typed AltGr.
bool is_altgr_control(const MSG& message, const MSG& next) {
    bool control = message.wParam == VK_CONTROL && !(message.lParam & EXTENDED);
    bool rightAlt = next.wParam == VK_MENU && (next.lParam & EXTENDED);
    bool key = next.message >= WM_KEYFIRST && next.message <= WM_KEYLAST;
    return control && rightAlt && key && is_key_up(message.message) == is_key_up(next.message) &&
           message.time == next.time;
}

}  // namespace win32
