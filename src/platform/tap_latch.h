// Keys pressed since the last keyboard snapshot. The game reads presses from
// snapshots, and on a loaded machine both events of a short tap can arrive
// before it looks: such a key is down in the next snapshot, once, and its
// release is owed to the snapshot after. That release already came, so no
// key will end the frame's sleep between the two: the platform's frame sleep
// takes the debt instead and lets the next pass run at once (with frames a
// minute long, a tap's release would otherwise wait a minute).
// Plain bookkeeping, shared by the desktop and web platforms.
#pragma once

#include <cstdint>
#include <cstring>

namespace plat {

class TapLatch {
public:
    void press(uint8_t code) {
        if (code) pressed[code] = 0x80;
    }
    // `keys` holds the keys down now (0x80); every key pressed since the last
    // snapshot is added to it.
    void show(uint8_t keys[256]) {
        owed = false;
        for (int k = 0; k < 256; ++k) {
            if (pressed[k] && !keys[k]) owed = true;
            keys[k] |= pressed[k];
        }
        std::memset(pressed, 0, sizeof pressed);
    }
    // The focus went: nothing pressed meanwhile counts.
    void clear() {
        std::memset(pressed, 0, sizeof pressed);
        owed = false;
    }
    // True once after a snapshot that showed down a key already let go.
    bool take_owed() {
        const bool was = owed;
        owed = false;
        return was;
    }

private:
    uint8_t pressed[256] = {};
    bool owed = false;
};

}  // namespace plat
