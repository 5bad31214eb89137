// The story told in stages: chapters at exact kill counts, the endless phase
// with its speed-ups, and the two deaths that end a game with the summary.
#include "game/asset_paths.h"
#include "game/game.h"
#include "runtime/sound.h"
#include "runtime/text_ops.h"

namespace {

// A chapter clears the field first, so every slot in play counts one kill
// before the text is read.
void tellChapter(int text, const char* musicName, int stage) {
    destroyAllShips();
    readStory(game.storyTexts[text], musicName);
    game.storyStage = stage;
}

// The endless phase gets its own music, played at the rate musicFrequency
// holds (35000 Hz from startGame) and raised by every speed-up.
void switchToEndlessMusic() {
    sound_free(game.gameMusic);
    game.gameMusic = sound_load(ANY_ID, asset::GAME_MUSIC_ENDLESS);
    sound_set_volume(game.gameMusic, game.musicVolume);
    sound_set_frequency(game.gameMusic, game.musicFrequency);
    sound_play(game.gameMusic, SOUND_LOOP);
}

// The ship table ends at slot 1000: at that count the speed-up still raises
// the music's rate but adds no ship.
void speedUp() {
    game.musicFrequency += 2000;
    sound_set_frequency(game.gameMusic, game.musicFrequency);
    game.speedUpMark = game.shipsKilled;
    if (game.shipCount < MAX_SLOTS) game.shipCount++;
}

void die(int text, const char* musicName) {
    destroyAllShips();
    readStory(game.storyTexts[text], musicName);
    speakSummary();
    game.gameOver = 1;
}

}  // namespace

// Each test sees what the tests before it left; the kill thresholds are
// met only by an exact count.
void advanceProgression() {
    if (game.shipsLanded == 0 && game.storyStage == 0) tellChapter(1, "s5", 1);
    if (game.shipsKilled == 25 && game.storyStage == 1) {
        tellChapter(2, "S5", 2);
        game.maxShipType = 2;
    }
    if (game.shipsKilled == 50 && game.storyStage == 2) {
        tellChapter(3, "S6", 3);
        game.shipCount = 2;
        game.maxShipType = 3;
    }
    if (game.shipsKilled == 80 && game.storyStage == 3) {
        tellChapter(4, "S6", 4);
        game.shipCount = 5;
        game.maxShipType = 4;
    }
    if (game.shipsKilled == 130 && game.storyStage == 4) {
        tellChapter(5, "S6", 5);
        game.shipCount = 5;
        game.maxShipType = 5;
    }
    if (game.shipsKilled == 180 && game.storyStage == 5) {
        destroyAllShips();
        readStory(game.storyTexts[6], "S3");
        game.speedUpMark = game.shipsKilled;
        game.storyStage = 7;
        switchToEndlessMusic();
    }
    if (game.storyStage == 7 && game.shipsKilled == game.speedUpMark + 5) speedUp();
    // One death is told: when both hold, the overrun comes first and ends it.
    if (game.shipsLanded > 20) {
        die(7, "S4");
        return;
    }
    if (game.player.health <= 0) die(8, "Gameover");
}

void speakSummary() {
    readStory("You died, killing " + text_from_number(game.shipsKilled) + " Ships. " +
                  text_from_number(game.shipsLanded) + " ships landed, and you had " +
                  text_from_number(game.player.health) + " health left.",
              "s1");
}
