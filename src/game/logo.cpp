// The two logo sounds at start-up; Space, released, ends each one early.
#include "game/asset_paths.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/window.h"

namespace {

constexpr uint32_t LOGO1_MS = 11377;
constexpr uint32_t LOGO2_MS = 9376;

// One poll per millisecond: it pumps no window messages, Space cuts the logo
// within a millisecond, and each logo ends at the first poll after its limit,
// whatever the file's length. Between polls it waits for the clock's next
// millisecond instead of spinning, so the start-up costs next to no CPU.
void waitLogo(uint32_t limitMs) {
    for (;;) {
        uint32_t seen = elapsed_ms();
        keyboard_examine();
        if (key_released(key::SPACE)) return;
        if (elapsed_ms() - game.logoStartTime > limitMs) return;
        wait_next_ms(seen);
    }
}

}  // namespace

void showLogo() {
    game.logoSound1 = sound_load(ANY_ID, asset::LOGO1);
    game.logoSound2 = sound_load(ANY_ID, asset::LOGO2);
    game.logoStartTime = elapsed_ms();
    sound_play(game.logoSound1);
    waitLogo(LOGO1_MS);
    game.logoStartTime = elapsed_ms();
    sound_free(game.logoSound1);   // cuts the first logo off if Space ended it early
    sound_play(game.logoSound2);
    waitLogo(LOGO2_MS);
    sound_free(game.logoSound2);
}
