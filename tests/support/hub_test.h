// Shared by the menu and hub tests: a fresh headless run (headless_run.h),
// key scripts, a scratch data tree, and the trace read back as (time, event,
// fields).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "data_tree.h"
#include "headless_run.h"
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

using run::freshRun;
using run::servicesDown;
using run::servicesUp;

}  // namespace hub
