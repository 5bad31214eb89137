// The story told in stages: chapters at exact kill counts, the endless phase
// with its speed-ups, and the two deaths that end a game with the summary.
#include <algorithm>
#include <cmath>

#include "game/asset_paths.h"
#include "game/controls.h"
#include "game/game.h"
#include "game/story_texts.h"
#include "runtime/sound.h"
#include "runtime/text_ops.h"

namespace {

constexpr int ENDLESS_STAGE = 7;
// The endless phase adds a ship at every speed-up, and the field grows
// louder with them as their powers add up: left alone it rises 6 dB from
// the first minutes to the fifth, to 5 LU over the stages. The game bus
// there is set lower as the field grows, by the ships' count over the five
// it starts with, and a little under the stages from the start, for its
// faster music and its explosions (hundredths of a dB). The sounds' own
// laws and the player's volumes are untouched.
constexpr int ENDLESS_FIELD_TRIM = -100;
constexpr int ENDLESS_FIELD_SHIPS = 5;

// One chapter of the story: read when the kill count is exactly `kills` and
// the story stands at `stage`; afterwards the story stands at `nextStage` and
// the field changes as given.
struct Chapter {
    int kills;           // the kill count that opens it; -1: the intro, read at the
                         // first frame while no ship has landed
    int stage;           // storyStage it follows
    int text;            // its entry in storyTexts
    const char* music;   // the reader's music
    int nextStage;       // storyStage afterwards
    int shipCount;       // ship slots in play afterwards; 0: unchanged
    int maxType;         // highest ship type afterwards; 0: unchanged
};

// Walked in order: each test sees what the chapters before it left.
constexpr Chapter CHAPTERS[] = {
    {-1, 0, story_text::INTRO, "s5", 1, 0, 0},
    {25, 1, story_text::CHAPTER_1, "S5", 2, 0, ship_type::HEAVY},
    {50, 2, story_text::CHAPTER_1 + 1, "S6", 3, 2, ship_type::DRIFTER},
    {80, 3, story_text::CHAPTER_1 + 2, "S6", 4, 5, ship_type::CLOAKER},
    {130, 4, story_text::CHAPTER_1 + 3, "S6", 5, 5, ship_type::GUNNER},
    {180, 5, story_text::JOKE, "S3", ENDLESS_STAGE, 0, 0},
};

bool opens(const Chapter& c) {
    if (game.storyStage != c.stage) return false;
    return c.kills < 0 ? game.shipsLanded == 0 : game.shipsKilled == c.kills;
}

// The endless phase gets its own music, played at the rate musicFrequency
// holds (35000 Hz from startGame) and raised by every speed-up.
void switchToEndlessMusic() {
    setEndlessField(true);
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
    setEndlessField(true);
}

void die(int text, const char* musicName) {
    destroyAllShips();
    setEndlessField(false);
    readStory(game.storyTexts[text], musicName);
    speakSummary();
    game.gameOver = 1;
}

// A chapter clears the field first, so every slot in play counts one kill
// before the text is read.
void tellChapter(const Chapter& c) {
    destroyAllShips();
    readStory(withKeysInForce(game.storyTexts[c.text]), c.music);
    game.storyStage = c.nextStage;
    if (c.shipCount != 0) game.shipCount = c.shipCount;
    if (c.maxType != 0) game.maxShipType = c.maxType;
    if (c.nextStage == ENDLESS_STAGE) {
        game.speedUpMark = game.shipsKilled;
        switchToEndlessMusic();
    }
}

}  // namespace

void setEndlessField(bool on) {
    const double ships = std::max<int>(game.shipCount, ENDLESS_FIELD_SHIPS);
    const double more = 1000.0 * std::log10(ships / ENDLESS_FIELD_SHIPS);
    sound_set_bus_trim(SOUND_BUS_GAME, on ? ENDLESS_FIELD_TRIM - static_cast<int>(more) : 0);
}

// The thresholds are met only by an exact count.
void advanceProgression() {
    for (const Chapter& c : CHAPTERS)
        if (opens(c)) tellChapter(c);
    if (game.storyStage == ENDLESS_STAGE && game.shipsKilled == game.speedUpMark + 5) speedUp();
    // One death is told: when both hold, the overrun comes first and ends it.
    if (game.shipsLanded > 20) {
        die(story_text::OVERRUN, "S4");
        return;
    }
    if (game.player.health <= 0) die(story_text::SHOT_DOWN, "Gameover");
}

void speakSummary() {
    readStory("You died, killing " + text_from_number(game.shipsKilled) + " Ships. " +
                  text_from_number(game.shipsLanded) + " ships landed, and you had " +
                  text_from_number(game.player.health) + " health left.",
              "s1");
}
