// Keys of the headless platform: a held-key table moved by set_key, by the key
// script as the clock passes each line's time, and by a player program at
// each snapshot. The table persists, so a key stays down until something
// lifts it, as a finger would.
#include <cstring>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/keyboard.h"

namespace {
uint8_t held[256];
bool focused = true;
std::vector<headless::KeyEvent> script;
size_t nextLine = 0;
headless::KeySource source = nullptr;
}  // namespace

namespace headless {

void set_key(int code, bool down) {
    if (code >= 0 && code < 256) held[code] = down ? 0x80 : 0;
}

void set_focus(bool f) { focused = f; }

void set_key_script(const std::vector<KeyEvent>& events) {
    script = events;
    nextLine = 0;
}

void set_key_source(KeySource s) { source = s; }

namespace detail {

// The script is sorted by time (stable: equal times keep the file's order).
void apply_script_until(uint32_t t) {
    while (nextLine < script.size() && script[nextLine].time <= t) {
        set_key(script[nextLine].code, script[nextLine].down);
        ++nextLine;
    }
}

void reset_keys() {
    std::memset(held, 0, sizeof held);
    focused = true;
    script.clear();
    nextLine = 0;
    source = nullptr;
}

}  // namespace detail
}  // namespace headless

namespace plat {

int keyboard_open() { return 1; }
void keyboard_close() {}

// A snapshot costs a millisecond, so a loop that only polls keys still moves on.
int keyboard_snapshot(uint8_t keys[256]) {
    headless::advance(1);
    if (!focused) return 0;
    if (source) source(headless::now(), held);
    std::memcpy(keys, held, 256);
    return 1;
}

}  // namespace plat
