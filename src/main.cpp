// skyrend: the game on the real desktop (SDL2 window, audio and keys), or in
// a web page.
#include "game/game.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "runtime/sound.h"

// The page calls it while it waits for the player's first key: the mixer's
// filters then cost the start nothing (200-400 ms of WebAssembly between the
// key and the first sound).
extern "C" EMSCRIPTEN_KEEPALIVE void skyrend_web_prepare() { sound_prepare(); }
#endif

int main(int argc, char** argv) { return skyrendRun(argc, argv); }
