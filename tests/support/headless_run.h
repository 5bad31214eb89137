// A fresh run of the game on the headless platform, as far as one test
// program can have one: the clock at 0, no key down, the trace kept in
// memory, a zero game state, the data read from one folder. Every game and
// menu test starts here.
#pragma once

#include <string>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/textfile.h"

namespace run {

inline void freshRun(const std::string& dataRoot) {
    headless::reset();
    game = GameState{};
    frameEndHook = nullptr;
    set_data_root(dataRoot);
    forget_resolved_paths();
    headless::trace_to_memory(true);
}

// The services the game stands on, up and down.
inline void servicesUp() {
    speech_init();
    sound_init();
    keyboard_init();
}

inline void servicesDown() {
    speech_shutdown();
    sound_shutdown();
    keyboard_shutdown();
    file_close_all();
}

}  // namespace run
