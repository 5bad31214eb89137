// The keys menu, reached with K from the main menu: every action's key can
// be changed there, and the game's own keys restored.
#pragma once

// Runs the keys menu until its Back item is chosen.
void keysMenu();
