// The names are the UI Events "code" values: they name the physical key
// whatever the layout, as scan codes do, and keep apart the keys that look
// alike (ControlLeft and ControlRight, Enter and NumpadEnter, the arrows and
// the keypad's).
#include "platform/web/keymap.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table: a code name and the number the game uses for that key.
struct Pair {
    std::string_view code;
    // The set-1 code, with 0x80 added for the E0-prefixed keys: ControlRight is 0x1D + 0x80 =
    // 0x9D, while ControlLeft stays 0x1D.
    uint8_t set1;
};

// The table is unsorted and searched in order, so the first row with a matching name wins. Adding
// a key takes only a new row, and each name should appear once.
constexpr Pair PAIRS[] = {
    {"KeyA", 0x1E}, {"KeyB", 0x30}, {"KeyC", 0x2E}, {"KeyD", 0x20}, {"KeyE", 0x12}, {"KeyF", 0x21},
    {"KeyG", 0x22}, {"KeyH", 0x23}, {"KeyI", 0x17}, {"KeyJ", 0x24}, {"KeyK", 0x25}, {"KeyL", 0x26},
    {"KeyM", 0x32}, {"KeyN", 0x31}, {"KeyO", 0x18}, {"KeyP", 0x19}, {"KeyQ", 0x10}, {"KeyR", 0x13},
    {"KeyS", 0x1F}, {"KeyT", 0x14}, {"KeyU", 0x16}, {"KeyV", 0x2F}, {"KeyW", 0x11}, {"KeyX", 0x2D},
    {"KeyY", 0x15}, {"KeyZ", 0x2C},
    {"Digit1", 0x02}, {"Digit2", 0x03}, {"Digit3", 0x04}, {"Digit4", 0x05}, {"Digit5", 0x06},
    {"Digit6", 0x07}, {"Digit7", 0x08}, {"Digit8", 0x09}, {"Digit9", 0x0A}, {"Digit0", 0x0B},
    {"Escape", 0x01}, {"Minus", 0x0C}, {"Equal", 0x0D}, {"Backspace", 0x0E}, {"Tab", 0x0F},
    {"BracketLeft", 0x1A}, {"BracketRight", 0x1B}, {"Enter", 0x1C}, {"Semicolon", 0x27},
    {"Quote", 0x28}, {"Backquote", 0x29}, {"Backslash", 0x2B}, {"Comma", 0x33}, {"Period", 0x34},
    {"Slash", 0x35}, {"Space", 0x39}, {"CapsLock", 0x3A}, {"IntlBackslash", 0x56},
    {"ControlLeft", 0x1D}, {"ShiftLeft", 0x2A}, {"AltLeft", 0x38}, {"MetaLeft", 0xDB},
    {"ControlRight", 0x9D}, {"ShiftRight", 0x36}, {"AltRight", 0xB8}, {"MetaRight", 0xDC},
    {"ContextMenu", 0xDD},
    {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40},
    {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
    {"F13", 0x64}, {"F14", 0x65}, {"F15", 0x66},
    {"PrintScreen", 0xB7}, {"ScrollLock", 0x46}, {"Pause", 0xC5},
    {"Insert", 0xD2}, {"Home", 0xC7}, {"PageUp", 0xC9}, {"Delete", 0xD3}, {"End", 0xCF},
    {"PageDown", 0xD1}, {"ArrowUp", 0xC8}, {"ArrowLeft", 0xCB}, {"ArrowRight", 0xCD},
    {"ArrowDown", 0xD0},
    {"NumLock", 0x45}, {"NumpadDivide", 0xB5}, {"NumpadMultiply", 0x37}, {"NumpadSubtract", 0x4A},
    {"NumpadAdd", 0x4E}, {"NumpadEnter", 0x9C}, {"Numpad7", 0x47}, {"Numpad8", 0x48},
    {"Numpad9", 0x49}, {"Numpad4", 0x4B}, {"Numpad5", 0x4C}, {"Numpad6", 0x4D}, {"Numpad1", 0x4F},
    {"Numpad2", 0x50}, {"Numpad3", 0x51}, {"Numpad0", 0x52}, {"NumpadDecimal", 0x53},
    {"NumpadEqual", 0x8D}, {"NumpadComma", 0xB3},
    {"IntlRo", 0x73}, {"IntlYen", 0x7D}, {"Convert", 0x79}, {"NonConvert", 0x7B},
    {"KanaMode", 0x70},
};

}  // namespace

namespace web {

// Each call is a linear scan of about a hundred rows. For example, "Enter" gives 0x1C and
// "NumpadEnter" gives 0x9C. "enter" gives 0, because names must match exactly, case included.
uint8_t scan_code(std::string_view code) {
    const auto* it = std::find_if(std::begin(PAIRS), std::end(PAIRS),
                                  [code](const Pair& p) { return p.code == code; });
    // No row holds 0, so 0 can only mean "no such name". The empty string also gives 0.
    return it == std::end(PAIRS) ? 0 : it->set1;
}

}  // namespace web
