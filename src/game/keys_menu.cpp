// The keys menu: one item per action, saying its key; Return on an item asks
// for the new key, takes it at its release, and says what it did. A key that
// something else holds is refused with the name of what holds it, so two
// actions never share a key (each release is seen by one test only).
#include "game/keys_menu.h"

#include <string>

#include "game/audio_menu.h"
#include "game/controls.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/speech.h"
#include "runtime/window.h"
#include "settings/settings.h"

namespace {

constexpr int RESTORE_ITEM = ACTION_COUNT + 1;
constexpr int KEY_CODES = 255;   // the codes a key can have, as key_pushed(-1) counts them

std::string itemText(Action a) {
    return std::string(action_spoken_name(a)) + ": " + key_spoken_name(actionKey(a));
}

void refreshItems() {
    for (int i = 0; i < ACTION_COUNT; ++i) game.menuItems[i + 1] = itemText(static_cast<Action>(i));
}

void say(const std::string& text) {
    speech_stop();
    speech_speak(text);
}

// Waits for a key that goes down after the question and returns it once it
// is let go, so it does nothing in the menu. Keys already held then count
// only after they are let go. 0 when the window lost the keyboard meanwhile:
// the key that took the focus away (Alt, the Windows key) is not the answer.
int captureKey() {
    bool held[KEY_CODES] = {};
    keyboard_examine();
    for (int c = 1; c < KEY_CODES; ++c) held[c] = key_pushed(c) != 0;
    for (;;) {
        frame_delay_ms(FRAME_PAUSE_MS);
        if (keyboard_examine() == 0) return 0;
        for (int c = 1; c < KEY_CODES; ++c) {
            const bool down = key_pushed(c) != 0;
            if (!down) held[c] = false;
            else if (!held[c]) {
                while (key_pushed(c)) {
                    frame_delay_ms(FRAME_PAUSE_MS);
                    if (keyboard_examine() == 0) return 0;
                }
                return c;
            }
        }
    }
}

void rebind(Action a) {
    say(std::string("Press the new key for ") + action_spoken_name(a) + ".");
    const int code = captureKey();
    if (code == 0 || key_name(code) == nullptr) {
        say(std::string("That key cannot be used. ") + itemText(a) + ".");
        return;
    }
    const std::string holder = key_holder(settings().keys, code, a);
    if (!holder.empty()) {
        say(key_spoken_name(code) + " is already the key of " + holder + ". " + itemText(a) + ".");
        return;
    }
    settings_change([a, code](Settings& s) { s.keys[a] = code; });
    refreshItems();
    say(itemText(a) + ".");
}

// The menu's chooser: an action or the restore item keeps the menu open;
// Back closes it.
bool chooseItem(int item) {
    if (item >= 1 && item <= ACTION_COUNT) {
        rebind(static_cast<Action>(item - 1));
        return true;
    }
    if (item != RESTORE_ITEM) return false;
    settings_change([](Settings& s) { s.keys = KeyBindings(); });
    refreshItems();
    say("The game's own keys are back.");
    return true;
}

}  // namespace

void keysMenu() {
    static const char* items[ACTION_COUNT + 2];
    static std::string texts[ACTION_COUNT];
    for (int i = 0; i < ACTION_COUNT; ++i) {
        texts[i] = itemText(static_cast<Action>(i));
        items[i] = texts[i].c_str();
    }
    items[ACTION_COUNT] = "Restore the game's own keys";
    items[ACTION_COUNT + 1] = "Back";
    const BuiltInMenu menu = {"", "Keys. Choose an action, then press its new key.", items, ACTION_COUNT + 2};
    static const MenuHooks hooks = {0, chooseItem};
    runBuiltInMenu(menu, "Menu", hooks);
}
