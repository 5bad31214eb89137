// Placeholder entry until the main menu exists: bring the services up, open
// the black screen and wait for Escape.
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/window.h"
#include "runtime/textfile.h"

int skyrendMain() {
    speech_init();
    network_init();
    sound_init();
    keyboard_init();
    display_init();
    screen_open(640, 480, 16, "Skyrend");
    for (;;) {
        keyboard_examine();
        if (key_released(key::ESCAPE)) break;
        delay_ms(16);
        window_event(1);
    }
    speech_shutdown();
    sound_shutdown();
    network_shutdown();
    keyboard_shutdown();
    screen_close();
    file_close_all();
    return 0;
}
