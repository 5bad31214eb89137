// Shared by the menu and hub tests: a fresh headless run, key scripts, a
// scratch data tree, and the trace read back as (time, event, fields).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/textfile.h"
#include "runtime/window.h"
#include "data_tree.h"
#include "trace.h"

namespace hub {

using trace::Event;
using trace::events;
using trace::loadedHandle;
using trace::spoken;
using trace::timesOf;
using fixture::DataTree;

// A key script of `keys` tapped `gap` ms apart from `from` on.
inline std::string taps(const std::vector<std::string>& keys, uint32_t from = 100, uint32_t gap = 200) {
    std::string script;
    for (const std::string& k : keys) {
        script += std::to_string(from) + " tap " + k + "\n";
        from += gap;
    }
    return script;
}

// The script's times count from now, so one test can run several menus.
inline void useKeys(const std::string& script) {
    std::vector<headless::KeyEvent> keys;
    std::string error;
    ASSERT_TRUE(headless::parse_key_script(script, keys, error)) << error;
    for (headless::KeyEvent& k : keys) k.time += headless::now();
    headless::set_key_script(keys);
}

// A fresh process as far as the game and the headless platform go.
inline void freshRun(const std::string& dataRoot) {
    headless::reset();
    game = GameState{};
    set_data_root(dataRoot);
    forget_resolved_paths();
    headless::trace_to_memory(true);
}

// The services the menu stands on, up and down.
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

}  // namespace hub
