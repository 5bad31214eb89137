// The program's entry and its end: the services come up in a fixed order,
// the logo plays, the main menu runs until the player quits, and the services
// go down in a fixed order.
#include "game/game.h"
#include "game/story_texts.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/textfile.h"
#include "runtime/network.h"
#include "runtime/window.h"

int skyrendMain() {
    // Only the network's and the display's answers matter; every other service
    // that fails to start says so itself and the game goes on. The player's
    // settings come first: they choose the speech engine.
    applyPlayerSettings();
    // Without a display no key can ever arrive: the game could never be left.
    if (!display_init()) {
        shutDown();
        return 1;
    }
    // The window first: the desktop grants the foreground to a program just
    // started, and a voice or a device taking seconds to open would let the
    // player's next click or Alt+Tab take that right away.
    const bool inFront = screen_open(640, 480, 16, "Skyrend") != SCREEN_BEHIND;
    speech_init();
    game.networkAvailable = network_init() ? 1 : 0;
    bool soundOpen = sound_init() != 0;
    keyboard_init();
    fillStoryTexts(game.storyTexts);
    tellVoiceRefused();
    tellStartProblems(soundOpen, inFront);
    showLogo();
    mainMenu();
    shutDown();
    return 0;
}

void shutDown() {
    speech_shutdown();
    sound_shutdown();
    network_shutdown();
    keyboard_shutdown();
    screen_close();
    file_close_all();
}
