// skyrend: the game on the real desktop (SDL2 window, audio and keys).
#include "game/game.h"

int main(int argc, char** argv) { return skyrendRun(argc, argv); }
