// Keyboard service: one 256-byte snapshot taken by keyboard_examine, held
// and released tests on it, and one release latch per key.
#include "runtime/keyboard.h"

#include <cstdint>
#include <cstring>

#include "platform/keyboard.h"

namespace {

enum DeviceState { UNINITIALISED = 0, NOT_ACQUIRED = 1, ACQUIRED = 2 };

DeviceState state = UNINITIALISED;
uint8_t snapshot[256];
// Set by key_released when it finds the key down, cleared when it reports the
// release. Nothing else touches them, so they survive a loss of focus.
bool latch[256];
// Keys held when keyboard_forget_held was called: their release belongs to
// the screen that closed, so no latch is set for them until they are seen up.
bool forgotten[256];

// Code 255 is never looked at by the any-key tests.
constexpr int ANY_KEY_LAST = 254;

bool down(int code) { return (snapshot[code] & 0x80) != 0; }

bool validCode(int code) { return code >= 0 && code <= 255; }

int releasedOne(int code) {
    if (forgotten[code]) return 0;
    if (down(code)) {
        latch[code] = true;
        return 0;
    }
    if (!latch[code]) return 0;
    latch[code] = false;
    return 1;
}

}  // namespace

int keyboard_init() {
    if (state != UNINITIALISED) return 1;
    if (!plat::keyboard_open()) return 0;
    state = NOT_ACQUIRED;
    return 1;
}

int keyboard_examine() {
    if (state == UNINITIALISED) return 0;
    state = ACQUIRED;
    if (!plat::keyboard_snapshot(snapshot)) {
        // No focus (or the device went away): the tests answer 0 until a
        // snapshot succeeds again.
        state = NOT_ACQUIRED;
        return 0;
    }
    for (int k = 0; k < 256; ++k)
        if (!down(k)) forgotten[k] = false;
    return 1;
}

void keyboard_forget_held() {
    for (int k = 0; k < 256; ++k) {
        if (down(k)) forgotten[k] = true;
        if (forgotten[k]) latch[k] = false;
    }
}

int key_pushed(int code) {
    if (state != ACQUIRED) return 0;
    if (code == -1) {
        for (int k = 0; k <= ANY_KEY_LAST; ++k)
            if (down(k)) return 1;
        return 0;
    }
    if (!validCode(code)) return 0;
    return snapshot[code] & 0x80;
}

int key_released(int code) {
    if (state != ACQUIRED) return 0;
    if (code == -1) {
        // Every key gets its latch updated; no early exit.
        int any = 0;
        for (int k = 0; k <= ANY_KEY_LAST; ++k) any |= releasedOne(k);
        return any;
    }
    if (!validCode(code)) return 0;
    return releasedOne(code);
}

void keyboard_shutdown() {
    if (state == UNINITIALISED) return;
    plat::keyboard_close();
    state = UNINITIALISED;
    std::memset(snapshot, 0, sizeof snapshot);
    std::memset(forgotten, 0, sizeof forgotten);
}
