// The hub: the main menu and its five choices. Every choice but quit comes
// back here; quitting returns to the entry, which shuts the services down.
#include <string>

#include "game/asset_paths.h"
#include "game/audio_menu.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/keys_menu.h"
#include "game/sound_catalogue.h"
#include "game/story_texts.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/random.h"
#include "runtime/window.h"

namespace {

enum MainChoice { START_GAME = 1, SPEAKER_TEST = 2, CONTENT_CHECK = 3, HELP = 4, QUIT = 5 };

// What the player hears when the menu file is missing: the same five choices.
const char* const BUILT_IN_ITEMS[] = {"Start game", "Speaker test",
                                      "Check for downloadable content", "Help", "Exit"};
const BuiltInMenu BUILT_IN_MAIN_MENU = {"Menu\\main.mnu",
                                        "Skyrend main menu. Press C to hear every game sound.",
                                        BUILT_IN_ITEMS, 5};
// C opens the sound catalogue and K the keys menu from anywhere in the main
// menu; the five items and their numbers stay as they are.
const MenuHooks MAIN_MENU_HOOKS = {key::C, nullptr, key::K};

// A cue plays once and is never played again; let the previous one go (after
// it has finished) before its handle is overwritten.
void loadCue(const char* path) {
    sound_release_when_finished(game.cueSound);
    game.cueSound = sound_load(ANY_ID, path);
}

void speakerTest() {
    loadCue(asset::SPEAKER_TEST);
    sound_play(game.cueSound);
    delay_ms(1380);   // the test lasts this long whatever the file's length
    sound_free(game.cueSound);
}

// Contacts nothing: the answer depends only on whether the network came up.
// Its waits are as long as ever, with the player's keys at work.
void contentCheck() {
    const WaitRules keysOnly = {WaitEnding::Exactly, false, false};
    if (game.networkAvailable) {
        speech_stop();
        speech_speak("Checking for downloadable content");
        waitWithPlayerKeys(2000 + random_int(5000), keysOnly);
        loadCue(asset::UNAVAILABLE);
        sound_play(game.cueSound);
        speech_speak("No downloadable content available to you. Go play some more!");
    } else {
        loadCue(asset::UNAVAILABLE);
        sound_play(game.cueSound);
        speech_speak("Your connection is offline.");
    }
    waitWithPlayerKeys(1000, keysOnly);
}

}  // namespace

void mainMenu() {
    for (;;) {
        game.musicVolume = 10;
        const int choice = runMenuOr("main", "Menu", &BUILT_IN_MAIN_MENU, &MAIN_MENU_HOOKS);
        if (choice == MENU_EXTRA_KEY || choice == MENU_SECOND_KEY) {
            if (choice == MENU_EXTRA_KEY) soundCatalogue();
            else keysMenu();
            continue;
        }
        game.mainMenuChoice = choice;
        switch (game.mainMenuChoice) {
        case START_GAME:
            startGame();
            frameLoop();
            break;
        case SPEAKER_TEST: speakerTest(); break;
        case CONTENT_CHECK: contentCheck(); break;
        case HELP: readStory(withKeysInForce(HELP_TEXT), "S2"); break;
        default: return;   // quit; a longer menu file's extra items quit too
        }
    }
}
