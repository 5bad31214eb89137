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

// Additions for the game's own menus beyond the main one; a menu run without
// hooks behaves exactly as before.
struct MenuHooks {
    int extraKey;             // its release closes the menu, which returns MENU_EXTRA_KEY (0: none)
    bool (*choose)(int item); // Return calls it with the menu still open; false closes the menu
                              // as usual, returning the item (nullptr: always close)
    int secondKey = 0;        // as extraKey, returning MENU_SECOND_KEY
    bool leaves = false;      // Escape (on release) closes the menu, returning MENU_LEFT
};
constexpr int MENU_EXTRA_KEY = -2;   // never an item number
constexpr int MENU_SECOND_KEY = -3;
constexpr int MENU_LEFT = -4;

// runMenu, except that a menu file that cannot be opened is replaced by
// `fallback` (nullptr: behave exactly as runMenu), and `hooks` if given.
int runMenuOr(const std::string& menuName, const std::string& musicName,
              const BuiltInMenu* fallback, const MenuHooks* hooks = nullptr);
// A menu made by the game, with no file: its items may change while it runs
// (the chooser may rewrite game.menuItems).
int runBuiltInMenu(const BuiltInMenu& menu, const std::string& musicName, const MenuHooks& hooks);
