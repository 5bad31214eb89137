// The names of the keys a player can bind: the file's name (short, one word,
// what a player types) and the spoken one. Media and system keys are left
// out: the desktop takes them before the game sees them.
#include <cctype>

#include "platform/keys.h"
#include "settings/key_bindings.h"

namespace {

// One row of the name table: a key code, the one-word name the settings file uses, and the name a
// player hears when it differs.
struct KeyName {
    int code;
    const char* file;
    const char* spoken;   // nullptr: the file's name is said as it is
};

// Searched front to back in both directions: find matches on the code, key_from_name on the file's
// name. The first match wins, so a later row repeating a code or a name is never reached. A
// default key in the bindings table needs a row here for key_name to give it a name.
constexpr KeyName NAMES[] = {
    {0x1E, "A", nullptr}, {0x30, "B", nullptr}, {0x2E, "C", nullptr}, {0x20, "D", nullptr},
    {0x12, "E", nullptr}, {0x21, "F", nullptr}, {0x22, "G", nullptr}, {0x23, "H", nullptr},
    {0x17, "I", nullptr}, {0x24, "J", nullptr}, {0x25, "K", nullptr}, {0x26, "L", nullptr},
    {0x32, "M", nullptr}, {0x31, "N", nullptr}, {0x18, "O", nullptr}, {0x19, "P", nullptr},
    {0x10, "Q", nullptr}, {0x13, "R", nullptr}, {0x1F, "S", nullptr}, {0x14, "T", nullptr},
    {0x16, "U", nullptr}, {0x2F, "V", nullptr}, {0x11, "W", nullptr}, {0x2D, "X", nullptr},
    {0x15, "Y", nullptr}, {0x2C, "Z", nullptr},
    {0x02, "1", nullptr}, {0x03, "2", nullptr}, {0x04, "3", nullptr}, {0x05, "4", nullptr},
    {0x06, "5", nullptr}, {0x07, "6", nullptr}, {0x08, "7", nullptr}, {0x09, "8", nullptr},
    {0x0A, "9", nullptr}, {0x0B, "0", nullptr},
    {key::ESCAPE, "Escape", nullptr}, {0x0C, "Minus", nullptr}, {0x0D, "Equals", nullptr},
    {0x0E, "Backspace", nullptr}, {0x0F, "Tab", nullptr}, {0x1A, "LeftBracket", "left bracket"},
    {0x1B, "RightBracket", "right bracket"}, {key::RETURN, "Return", nullptr},
    {0x27, "Semicolon", nullptr}, {0x28, "Apostrophe", nullptr}, {0x29, "Grave", "grave accent"},
    {0x2B, "Backslash", nullptr}, {0x33, "Comma", nullptr}, {0x34, "Period", nullptr},
    {0x35, "Slash", nullptr}, {key::SPACE, "Space", nullptr}, {0x3A, "CapsLock", "Caps Lock"},
    {0x56, "Less", "the key left of Z"},
    {key::LCONTROL, "LControl", "left Control"}, {key::RCONTROL, "RControl", "right Control"},
    {0x2A, "LShift", "left Shift"}, {0x36, "RShift", "right Shift"},
    {0x38, "LAlt", "left Alt"}, {0xB8, "RAlt", "right Alt"}, {0xDD, "Menu", "the menu key"},
    {0x3B, "F1", nullptr}, {key::F2, "F2", nullptr}, {key::F3, "F3", nullptr},
    {key::F4, "F4", nullptr}, {key::F5, "F5", nullptr}, {key::F6, "F6", nullptr},
    {key::F7, "F7", nullptr}, {key::F8, "F8", nullptr}, {0x43, "F9", nullptr},
    {0x44, "F10", nullptr}, {0x57, "F11", nullptr}, {key::F12, "F12", nullptr},
    {0x46, "ScrollLock", "Scroll Lock"}, {key::PAUSE, "Pause", nullptr},
    {0xD2, "Insert", nullptr}, {0xC7, "Home", nullptr}, {key::PAGEUP, "PageUp", "Page Up"},
    {0xD3, "Delete", nullptr}, {0xCF, "End", nullptr}, {key::PAGEDOWN, "PageDown", "Page Down"},
    {key::UP, "Up", "Up arrow"}, {key::LEFT, "Left", "Left arrow"},
    {key::RIGHT, "Right", "Right arrow"}, {key::DOWN, "Down", "Down arrow"},
    {0x45, "NumLock", "Num Lock"}, {0xB5, "KeypadSlash", "keypad slash"},
    {0x37, "KeypadStar", "keypad star"}, {0x4A, "KeypadMinus", "keypad minus"},
    {0x4E, "KeypadPlus", "keypad plus"}, {key::KP_ENTER, "KeypadEnter", "keypad Enter"},
    {0x52, "Keypad0", "keypad 0"}, {0x4F, "Keypad1", "keypad 1"}, {0x50, "Keypad2", "keypad 2"},
    {0x51, "Keypad3", "keypad 3"}, {0x4B, "Keypad4", "keypad 4"}, {0x4C, "Keypad5", "keypad 5"},
    {0x4D, "Keypad6", "keypad 6"}, {0x47, "Keypad7", "keypad 7"}, {0x48, "Keypad8", "keypad 8"},
    {0x49, "Keypad9", "keypad 9"}, {0x53, "KeypadPeriod", "keypad period"},
};

// Returns a pointer into the static table, so it stays valid for the whole run; nullptr when no
// row has the code.
const KeyName* find(int code) {
    for (const KeyName& n : NAMES)
        if (n.code == code) return &n;
    return nullptr;
}

// Each byte goes through std::tolower, cast to unsigned char first so that bytes above 0x7F never
// reach tolower as negative values.
bool sameIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together. With a = "F1" and b = "F12", the loop stops at i = 2 while
    // b[2] is '2', so the result is false; with a = "F12" and b = "F1", it stops at i = 2 while a
    // still has a byte, also false.
    return i == a.size() && b[i] == '\0';
}

}  // namespace

const char* key_name(int code) {
    const KeyName* n = find(code);
    return n ? n->file : nullptr;
}

// Unlike key_name, this never returns null: it falls back to the file's name when the row has no
// spoken one ("F2"), and to "that key" for a code without a row.
std::string key_spoken_name(int code) {
    const KeyName* n = find(code);
    if (n == nullptr) return "that key";
    return n->spoken ? n->spoken : n->file;
}

// `code` is left unchanged when nothing matches. The whole name is compared, blanks included, so
// callers trim it first, as bindings_parse does. For example, "lcontrol" gives the code of
// "LControl".
bool key_from_name(const std::string& name, int& code) {
    for (const KeyName& n : NAMES)
        if (sameIgnoringCase(name, n.file)) {
            code = n.code;
            return true;
        }
    return false;
}
