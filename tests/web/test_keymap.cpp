// The browser's key names reach the game in the numbering every platform
// shares: the game's own keys by their physical names, and keys that look
// alike kept apart.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/keys.h"
#include "platform/web/keymap.h"

TEST(WebKeymapTest, TheGamesKeysArriveUnderTheirCodes) {
    const std::map<std::string, int> game = {
        {"Escape", key::ESCAPE},     {"KeyR", key::R},           {"Enter", key::RETURN},
        {"ControlLeft", key::LCONTROL}, {"KeyS", key::S},        {"KeyH", key::H},
        {"KeyL", key::L},            {"Space", key::SPACE},      {"F12", key::F12},
        {"ArrowUp", key::UP},        {"PageUp", key::PAGEUP},    {"ArrowLeft", key::LEFT},
        {"ArrowRight", key::RIGHT},  {"ArrowDown", key::DOWN},   {"PageDown", key::PAGEDOWN},
        {"ControlRight", key::RCONTROL}, {"NumpadEnter", key::KP_ENTER}, {"KeyC", key::C},
        {"F2", key::F2}, {"F3", key::F3}, {"F4", key::F4}, {"F5", key::F5}, {"F6", key::F6},
        {"F7", key::F7}, {"F8", key::F8}, {"KeyP", key::P},      {"Pause", key::PAUSE},
    };
    for (const auto& [code, expected] : game) EXPECT_EQ(web::scan_code(code), expected) << code;
}

TEST(WebKeymapTest, KeysThatLookAlikeStayApart) {
    EXPECT_NE(web::scan_code("ControlLeft"), web::scan_code("ControlRight"));
    EXPECT_NE(web::scan_code("Enter"), web::scan_code("NumpadEnter"));
    EXPECT_NE(web::scan_code("ArrowLeft"), web::scan_code("Numpad4"));
    EXPECT_NE(web::scan_code("ArrowUp"), web::scan_code("Numpad8"));
    EXPECT_NE(web::scan_code("ShiftLeft"), web::scan_code("ShiftRight"));
    EXPECT_NE(web::scan_code("Slash"), web::scan_code("NumpadDivide"));
}

// A name the table lacks, or one of another letter case (the browser's are
// exact), reaches nothing rather than some other key.
TEST(WebKeymapTest, UnknownNamesAreNoKey) {
    EXPECT_EQ(web::scan_code(""), 0);
    EXPECT_EQ(web::scan_code("controlleft"), 0);
    EXPECT_EQ(web::scan_code("AudioVolumeUp"), 0);
    EXPECT_EQ(web::scan_code("KeyA "), 0);
}
