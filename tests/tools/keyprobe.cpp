// keyprobe: opens the game's window on the real desktop and reports, one line
// each, flushed, when a watched key goes down ("down 0x1D"), comes up
// ("up 0x1D") or is reported released by the latch ("released 0x1D"), as the
// game's loops would see it; and when snapshots start or stop arriving
// ("focus", "nofocus": the window gained or lost the keyboard).
//   keyprobe [SECONDS] [TITLE] [FRAME_MS]
// SECONDS 0 or absent: run until killed. FRAME_MS (default 16) is the pause
// between passes, a game frame's: a key ends it at once, however long.
#include <cstdio>
#include <cstdlib>

#include "runtime/keyboard.h"
#include "runtime/window.h"

namespace {

constexpr int WATCHED[] = {
    key::ESCAPE, key::RETURN, key::SPACE, key::LCONTROL, key::RCONTROL, key::LEFT,
    key::RIGHT,  key::UP,     key::DOWN,  key::PAGEUP,   key::PAGEDOWN, key::F12,
    key::R,      key::S,      key::H,     key::L,        key::KP_ENTER,
    0x48, 0x4B, 0x4D, 0x50,  // the keypad's arrows
    0xC7, 0xCF, 0xD2, 0xD3,  // Home, End, Insert, Delete
    0x3B, 0x2A, 0x36,        // F1, left and right Shift
};
bool held[256];
bool focused = false;

void report(const char* what, int code) {
    std::printf("%s 0x%02X\n", what, code);
    std::fflush(stdout);
}

// One pass: the held state of every watched key, then its release latch.
void probe() {
    bool gotSnapshot = keyboard_examine() != 0;
    if (gotSnapshot != focused) {
        std::printf("%s\n", gotSnapshot ? "focus" : "nofocus");
        std::fflush(stdout);
    }
    focused = gotSnapshot;
    for (int code : WATCHED) {
        bool down = key_pushed(code) != 0;
        if (down != held[code]) report(down ? "down" : "up", code);
        held[code] = down;
        if (key_released(code)) report("released", code);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
    const char* title = argc > 2 ? argv[2] : "keyprobe";
    const long frameMs = argc > 3 ? std::strtol(argv[3], nullptr, 10) : 16;
    keyboard_init();
    display_init();
    screen_open(640, 480, 16, title);
    std::printf("ready\n");
    std::fflush(stdout);
    const uint32_t start = elapsed_ms();
    while (seconds <= 0 || elapsed_ms() - start < static_cast<uint32_t>(seconds) * 1000u) {
        probe();
        frame_delay_ms(static_cast<int>(frameMs));
        window_event(1);
    }
    keyboard_shutdown();
    screen_close();
    return 0;
}
