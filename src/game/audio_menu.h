// The audio menu's entry with a built-in menu to fall back on, for a caller
// that must never leave the player in silence when its menu file is missing.
#pragma once

#include <string>

struct BuiltInMenu {
    const char* fileDescription;  // named in the one stderr line, e.g. "Menu\\main.mnu"
    const char* title;
    const char* const* items;     // items 1..itemCount, in order
    int itemCount;
};

// runMenu, except that a menu file that cannot be opened is replaced by
// `fallback` (nullptr: behave exactly as runMenu).
int runMenuOr(const std::string& menuName, const std::string& musicName,
              const BuiltInMenu* fallback);
