// The story reader: a long text read aloud one period-ended chunk at a time
// over a music loop of its own. Return (on release) speaks the next chunk,
// Escape (held) leaves; closing hands the music back to the game.
#include "game/asset_paths.h"
#include "game/controls.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/text_ops.h"
#include "runtime/window.h"

namespace {

const ScreenCues STORY_CUES = {{asset::STORY_OPEN, asset::STORY_CONTINUE, asset::STORY_CLOSE},
                               {&game.storyOpenSound, &game.storyContinueSound, &game.storyCloseSound}};

// A chunk runs up to and including a period; what follows the last period is
// dropped. The table holds 1000 chunks: a text with more periods keeps its
// first 1000 and the rest goes unspoken, like a tail without a period.
void splitStory(std::string rest) {
    game.storyChunks.assign(MAX_SLOTS + 1, std::string());
    game.storyStopPosition = 1;
    game.storySearchStart = 1;
    game.storyFillIndex = 1;
    game.storyChunkCount = 0;
    while (game.storyFillIndex <= MAX_SLOTS) {
        game.storyStopPosition = text_find(rest, ".", game.storySearchStart);
        if (game.storyStopPosition == 0) break;
        game.storyChunks[game.storyFillIndex] = text_left(rest, game.storyStopPosition);
        game.storyFillIndex++;
        game.storyChunkCount++;
        rest = text_mid(rest, game.storyStopPosition + 1, text_length(rest));
    }
}

// One pass of the reading loop. Escape acts while held, Return on release.
void storyPass() {
    keyboard_examine();
    playerSettingsKeys();
    musicVolumeKeys(game.screenMusic);
    if (actionReleased(Action::Choose)) {
        game.storyPosition++;
        // Past the last chunk the reader closes; its own sound says so.
        if (game.storyPosition <= game.storyChunkCount) {
            speech_stop();
            sound_play(game.storyContinueSound);
            speech_speak(game.storyChunks[game.storyPosition]);
        }
    }
    if (actionHeld(Action::Leave)) game.storyPosition = game.storyChunkCount + 1;
    frame_delay_ms(FRAME_PAUSE_MS);
    window_event(1);
}

// The last chunk may still be speaking: speech is left to finish. The game
// music restarts at the volume last set on it, whoever called the reader.
// Escape held to leave belongs to the reader: the game or menu that resumes
// must not end or move when it is let go.
void closeStory() {
    keyboard_forget_held();
    sound_play(game.storyCloseSound);
    delay_ms(500);
    freeScreenCues(STORY_CUES);
    sound_stop(game.screenMusic);
    sound_play(game.gameMusic, SOUND_LOOP);
}

}  // namespace

void readStory(const std::string& text, const std::string& musicName) {
    openScreen(STORY_CUES, musicName);
    splitStory(text);  // works on a copy: the caller's text can be read again
    speech_speak(game.storyChunks[1]);  // the empty text when nothing was split
    game.storyPosition = 1;
    do {
        storyPass();
    } while (game.storyPosition != game.storyChunkCount + 1);
    closeStory();
}
