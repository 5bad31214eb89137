// Actions to keys through the player's bindings, read afresh at each test so
// a key changed in the keys menu counts from the next pass on.
#include "game/controls.h"

#include "runtime/keyboard.h"
#include "settings/settings.h"

int actionKey(Action a) { return settings().keys[a]; }
int actionHeld(Action a) { return key_pushed(actionKey(a)); }
int actionReleased(Action a) { return key_released(actionKey(a)); }
int pauseKeyReleased() { return actionReleased(Action::Pause) | key_released(key::PAUSE); }

