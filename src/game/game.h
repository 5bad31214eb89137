// The game's operations. All run on the game thread and work on `game`.
#pragma once

#include <string>

#include "game/state.h"

// start-up, logo, main menu and shutdown
int skyrendMain();          // the whole program; returns the exit code
// The real program's entry: the command line, the player's settings file,
// then skyrendMain. Returns the exit code (2: a bad command line).
int skyrendRun(int argc, char** argv);
void showLogo();
void mainMenu();
void shutDown();

// game set-up
void startGame();

// frame loop and controls
void frameLoop();
void handleControls();
// Called after the last step of each frame-loop pass (frame numbers from 1 in
// each game); a frame that ends the game calls none. skyrend-sim traces here.
extern void (*frameEndHook)(int frameNumber);

// progression
void advanceProgression();
void speakSummary();
// The field's level: the endless phase's fuller field is set lower.
void setEndlessField(bool on);

// player, laser and radar
void moveLeft();
void moveRight();
void chargeLaser();
void fireLaser();
int inReach(float playerX, float shipX);
void hitShip(Ship& ship, int damage);
void destroyShip(Ship& ship);
void destroyAllShips();
void placeSound(float listenerX, float listenerY, float sourceX, float sourceY, float panScale,
                float volumeScale, int sound);
void updateShipSounds();
void radarScan();

// ships
void updateShips();
void spawnShip(Ship& ship);
void landShip(Ship& ship);

// audio menu
int runMenu(const std::string& menuName, const std::string& musicName);
void speakMenuItem();

// story reader
void readStory(const std::string& text, const std::string& musicName);

// music shared by the game, the menu and the reader
// The player's own keys, in every screen after the logos: speech rate and
// volume, effects volume, repeat the last text. Each change is spoken and saved.
void playerSettingsKeys();
// The player's settings given to the services (at start-up).
void applyPlayerSettings();
void tellVoiceRefused();      // once, when the chosen voice was refused
void tellStartProblems(bool soundOpen, bool inFront);  // no sound device, no voice, no keyboard
// How a wait ends when no key ends it: at the first pass at or after its
// time (a sound demonstrated is heard until the menu's next pass), or on its
// last millisecond exactly (a wait that stands for a fixed delay).
enum class WaitEnding { AtAPass, Exactly };
struct WaitRules {
    WaitEnding ending;
    bool choose;   // Return (on release) ends the wait
    bool leave;    // Escape (on release) ends the wait
};
enum class WaitEnd { Elapsed, Chosen, Left };
// Waits `ms` while the player's keys (F2-F8, P or Pause) keep working; the
// time paused does not count.
WaitEnd waitWithPlayerKeys(int ms, const WaitRules& rules);
void musicVolumeKeys(int music);                    // PageUp/PageDown held: musicVolume, applied to `music`
void loadScreenMusic(const std::string& musicName);  // the open menu's or reader's loop, into screenMusic
// The cues of a menu or the reader: paths[0] opens it (played at once).
struct ScreenCues {
    const char* paths[3];
    int32_t* handles[3];  // the game-state variables they are loaded into
};
void openScreen(const ScreenCues& cues, const std::string& musicName);
void freeScreenCues(const ScreenCues& cues);         // sound_free on each, in order
