// The audio menu: a menu file read line by line (title, then one item per
// line), offered over its own music; Down and Up move, Return chooses,
// PageUp and PageDown set the music volume.
#include "game/audio_menu.h"

#include <algorithm>
#include <cstdio>

#include "game/asset_paths.h"
#include "game/controls.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/text_encoding.h"
#include "runtime/textfile.h"
#include "runtime/window.h"

namespace {

const ScreenCues MENU_CUES = {{asset::MENU_OPEN, asset::MENU_CLICK, asset::MENU_SELECT},
                              {&game.menuOpenSound, &game.menuClickSound, &game.menuSelectSound}};

void openMenuSounds(const std::string& musicName) {
    openScreen(MENU_CUES, musicName);
    sound_stop(game.player.ambienceSound);
}

// Title, then every further line is an item; the test comes after the read,
// so a file that holds only a title (or nothing) still gives one empty item.
// Lines past the 1000th item have no room in the table and are not read.
// Lines in valid UTF-8 are kept as they are; others are read as Windows-1252.
void readMenuFile(int file) {
    game.menuTitle = text_from_file(file_read_line(file));
    game.menuItems.assign(MAX_SLOTS + 1, std::string());
    game.menuSelection = 0;
    game.menuItemCount = 0;
    do {
        game.menuSelection++;
        game.menuItemCount++;
        game.menuItems[game.menuSelection] = text_from_file(file_read_line(file));
    } while (!file_at_end(file) && game.menuItemCount < MAX_SLOTS);
}

// What makes the menu just read unusable where the player needs a way out:
// a title and the five choices must all be there and be heard. "" when fine.
std::string whatIsWrong(const BuiltInMenu& menu) {
    if (game.menuTitle.empty() && game.menuItemCount <= 1 && game.menuItems[1].empty())
        return "is empty";
    if (game.menuTitle.empty()) return "has no title";
    if (game.menuItemCount < menu.itemCount)
        return "has " + std::to_string(game.menuItemCount) + " items, not " +
               std::to_string(menu.itemCount);
    for (int i = 1; i <= menu.itemCount; i++)
        if (game.menuItems[i].empty()) return "has an empty item " + std::to_string(i);
    return "";
}

void fillFrom(const BuiltInMenu& menu) {
    game.menuTitle = menu.title;
    game.menuItems.assign(MAX_SLOTS + 1, std::string());
    game.menuItemCount = 0;
    for (int i = 0; i < menu.itemCount && i < MAX_SLOTS; i++)
        game.menuItems[++game.menuItemCount] = menu.items[i];
}

void useBuiltInMenu(const BuiltInMenu& menu, const std::string& why) {
    // One line per menu file and run is enough to explain the wording.
    std::vector<std::string>& told = game.builtInMenusTold;
    if (std::find(told.begin(), told.end(), menu.fileDescription) == told.end()) {
        std::fprintf(stderr, "skyrend: menu file %s %s; using the built-in menu\n",
                     menu.fileDescription, why.c_str());
        told.push_back(menu.fileDescription);
    }
    fillFrom(menu);
    game.menuSelection = game.menuItemCount;
}

void moveSelection() {
    if (actionReleased(Action::MenuDown)) {
        if (game.menuSelection < game.menuItemCount) game.menuSelection++;
        sound_play(game.menuClickSound);
        speakMenuItem();
    }
    if (actionReleased(Action::MenuUp)) {
        if (game.menuSelection > 1) game.menuSelection--;
        speakMenuItem();
        sound_play(game.menuClickSound);
    }
}

// Keys still held now were pressed in the menu; whatever comes next must not
// take their release for its own.
void closeMenu() {
    keyboard_forget_held();
    sound_play(game.menuSelectSound);
    sound_free(game.screenMusic);
    delay_ms(1000);   // lets the confirmation be heard before whatever comes next
    freeScreenCues(MENU_CUES);
}

// Return: the menu closes unless the hooks' chooser handles the item and
// keeps it open.
bool returnCloses(const MenuHooks* hooks) {
    return hooks == nullptr || hooks->choose == nullptr || !hooks->choose(game.menuSelection);
}

// A release of one of the hooks' extra keys (or of Escape where it leaves):
// the result it closes the menu with, else 0.
int extraKeyResult(const MenuHooks* hooks) {
    if (hooks == nullptr) return 0;
    if (hooks->extraKey != 0 && key_released(hooks->extraKey)) return MENU_EXTRA_KEY;
    if (hooks->secondKey != 0 && key_released(hooks->secondKey)) return MENU_SECOND_KEY;
    if (hooks->leaves && actionReleased(Action::Leave)) return MENU_LEFT;
    return 0;
}

// The menu read, its title is spoken and the passes run until a choice.
int runPasses(const MenuHooks* hooks) {
    speech_speak(game.menuTitle);
    game.menuSelection = 1;   // the first item is heard only once the player moves

    for (;;) {
        keyboard_examine();
        playerSettingsKeys();
        musicVolumeKeys(game.screenMusic);
        moveSelection();
        if (const int extra = extraKeyResult(hooks); extra != 0) {
            closeMenu();
            return extra;
        }
        if (actionReleased(Action::Choose) && returnCloses(hooks)) {
            closeMenu();
            return game.menuSelection;
        }
        frame_delay_ms(FRAME_PAUSE_MS);
    }
}

}  // namespace

void speakMenuItem() {
    speech_stop();
    if (game.menuSelection >= 0 && game.menuSelection < static_cast<int>(game.menuItems.size()))
        speech_speak(game.menuItems[game.menuSelection]);
}

int runMenuOr(const std::string& menuName, const std::string& musicName,
              const BuiltInMenu* fallback, const MenuHooks* hooks) {
    openMenuSounds(musicName);
    game.menuFile = file_open_read(ANY_ID, std::string(asset::MENU_FOLDER) + menuName + ".mnu");
    if (game.menuFile == 0 && fallback) {
        useBuiltInMenu(*fallback, "is " + file_open_failure());
    } else {
        readMenuFile(game.menuFile);
        std::string wrong = fallback ? whatIsWrong(*fallback) : "";
        if (!wrong.empty()) useBuiltInMenu(*fallback, wrong);
    }
    // Nothing reads the file again: without this every visit to the menu
    // would keep one more file open for the rest of the run.
    file_close(game.menuFile);
    return runPasses(hooks);
}

int runBuiltInMenu(const BuiltInMenu& menu, const std::string& musicName, const MenuHooks& hooks) {
    openMenuSounds(musicName);
    fillFrom(menu);
    return runPasses(&hooks);
}

int runMenu(const std::string& menuName, const std::string& musicName) {
    return runMenuOr(menuName, musicName, nullptr);
}
