// The one game state. As a global it starts zero: numbers 0, texts empty,
// sound handles 0, the ship table empty until the first startGame.
#include "game/state.h"

GameState game;
