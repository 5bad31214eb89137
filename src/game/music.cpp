// The music loops that the game, the audio menu and the story reader share:
// one volume setting for all of them, and one variable for the music of the
// menu or reader that is open; and the cues both of them open with.
#include "game/asset_paths.h"
#include "game/controls.h"
#include "game/game.h"
#include "runtime/keyboard.h"
#include "runtime/sound.h"

// Held keys: one step per pass, applied at once to the music playing here.
void musicVolumeKeys(int music) {
    if (actionHeld(Action::MusicUp) && game.musicVolume < 100) {
        game.musicVolume++;
        sound_set_volume(music, game.musicVolume);
    }
    if (actionHeld(Action::MusicDown) && game.musicVolume > 0) {
        game.musicVolume--;
        sound_set_volume(music, game.musicVolume);
    }
}

// A menu or the reader opening: its three cues loaded (the first, its opening
// sound, played at once), the game music stopped and its own loop started.
void openScreen(const ScreenCues& cues, const std::string& musicName) {
    *cues.handles[0] = sound_load(ANY_ID, cues.paths[0]);
    sound_play(*cues.handles[0]);
    *cues.handles[1] = sound_load(ANY_ID, cues.paths[1]);
    *cues.handles[2] = sound_load(ANY_ID, cues.paths[2]);
    sound_stop(game.gameMusic);
    loadScreenMusic(musicName);
}

void freeScreenCues(const ScreenCues& cues) {
    for (int32_t* handle : cues.handles) sound_free(*handle);
}

// The loop screenMusic held before (already stopped by its menu or reader)
// is never played again, so it is released rather than leaked: memory stays
// flat over any number of stories and menus.
void loadScreenMusic(const std::string& musicName) {
    sound_release_when_finished(game.screenMusic);
    game.screenMusic = sound_load(ANY_ID, std::string(asset::MUSIC_FOLDER) + musicName + ".wav");
    sound_play(game.screenMusic, SOUND_LOOP);
    sound_set_volume(game.screenMusic, game.musicVolume);
}
