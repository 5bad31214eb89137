// The game asks for actions, not keys: each is the key the player bound to it
// (the game's own keys unless they chose others), tested as the keyboard
// service tests keys.
#pragma once

#include <string>

#include "settings/key_bindings.h"

int actionKey(Action a);        // the key code bound to `a` now
int actionHeld(Action a);       // key_pushed of that key
int actionReleased(Action a);   // key_released of that key
// The pause key bound (P) or the Pause key let go. Both are tested on every
// call, so each one's release is seen once.
int pauseKeyReleased();
// `text` with every key it names (in the help, the intro and the sound
// catalogue) turned to the key the player bound; unchanged with the game's
// own keys.
std::string withKeysInForce(const std::string& text);
