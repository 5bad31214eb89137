// The one game state: every variable the game's parts share, zero when the
// program starts. startGame resets the per-game part; what lasts between games
// (player.x, the story texts, the last game's counts for the summary) stays.
// musicVolume is set afresh on entering the main menu (10) and by startGame
// (20); in between, the volume keys move it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/ship_kinds.h"

constexpr int MAX_SLOTS = 1000;   // tables hold entries 0..1000; entry 0 is never used
// The pause of each pass of the game's polling loops (frames, menus, the
// story reader): a frame lasts this plus its 1 ms snapshot and window step.
constexpr int FRAME_PAUSE_MS = 16;

struct Player {
    int32_t health;          // health points; 10 at the start of a game, -10 per enemy hit
    float x;                 // position on the axis, 0.0 (left end) to 50.0 (right end)
    float step;              // distance moved per frame while an arrow key is held (0.5)
    float laserPower;        // laser charge, 0.0 to about 5.0; +0.05 per frame of charging
    int32_t ambienceSound;   // sound handle: the ambience loop under a game
    int32_t powerUpSound;    // sound handle: played when a charge begins
    int32_t laserSounds[6];  // sound handles of laser levels 1..5 (entry 0 unused)
    int32_t radarSound;      // sound handle: the radar's beep
};

struct Ship {
    float x;                 // position on the player's axis
    float y;                 // height above the ground; 10.0 at spawn
    int32_t reachFrames;     // frames the player has been in reach (cloakers, gunners)
    int32_t firing;          // 0/1: a shot of this ship is on its way (gunners)
    int32_t fireFrames;      // frames since the ship fired (gunners)
    int32_t cloaked;         // 0/1: the ship is cloaked (cloakers)
    int32_t cloakFrames;     // frames since the ship cloaked (cloakers)
    float driftX;            // sideways movement per frame (drifters), + is to the right
    float speed;             // fall per frame: 0.01 or 0.02
    float health;            // hit points: 1.0 or 5.0 at spawn
    int32_t respawnFrames;   // frames the slot has waited while inactive
    int32_t respawnDelay;    // the slot spawns once respawnFrames is greater than this
    int32_t type;            // ship type 1..5 (ship_type:: in ship_kinds.h)
    int32_t active;          // 0/1: 1 while the ship flies
    int32_t sounds[ship_sound::COUNT + 1];  // sound handles by slot 1..8 (ship_sound:: in
                             // ship_kinds.h): loop, land, destroy, hit, cloak, uncloak,
                             // laser, laser hit (entry 0 unused)
};

struct GameState {
    // ---- program-wide ----
    int32_t networkAvailable;            // 0/1: the network start-up succeeded
    std::string storyTexts[9];           // the story texts 1..8 (entry 0 unused)
    int32_t logoSound1, logoSound2;      // sound handles of the two logo sounds
    uint32_t logoStartTime;              // elapsed_ms when the current logo started
    int32_t mainMenuChoice;              // last main-menu choice, 1..5
    int32_t cueSound;                    // sound handle: last one-shot cue loaded
    int32_t musicVolume;                 // 0..100: the one volume of every music loop
    int32_t settingsLossTold;            // 0/1: the player has heard that a change is not kept
    int32_t readerRateTold;              // 0/1: the player has heard that their screen reader keeps its rate

    // ---- per game (set by startGame) ----
    int32_t gameMusic;                   // sound handle: the music of the game
    int32_t musicFrequency;              // Hz: playback rate of the endless-phase music
    int32_t storyStage;                  // 0, 1, 2, 3, 4, 5 or 7: how far the story has been told
    int32_t speedUpMark;                 // shipsKilled at the last speed-up
    int32_t maxShipType;                 // 1..5: highest ship type that may spawn
    int32_t shipCount;                   // 1..1000: ship slots in play
    int32_t shipsKilled;                 // ships destroyed in this game
    int32_t shipsLanded;                 // ships that reached the ground in this game
    int32_t radarOn;                     // 0/1: radar switched on
    int32_t radarTick;                   // frame counter of the radar scan
    int32_t chargeFrames;                // frames the laser key has been held in this charge
    int32_t charging;                    // 0/1: a charge is under way
    Player player;                       // the player
    std::vector<Ship> ships;             // MAX_SLOTS + 1 records once a game has started
    int32_t gameOver;                    // 0/1: the game has ended (death or Escape); set by
                                         // the progression and by Escape, cleared by startGame;
                                         // frameLoop returns once it is 1
    int32_t paused;                      // 0/1: the game waits for the pause key; nothing
                                         // moves and no frame is counted; cleared by frameLoop

    // ---- audio menu ----
    int32_t menuItemCount;               // items read from the menu file
    int32_t menuSelection;               // 1-based number of the current item
    std::string menuTitle;               // line 1 of the menu file
    int32_t menuFile;                    // file handle of the menu file
    int32_t menuSelectSound;             // sound handle: the choice's confirmation
    int32_t menuClickSound;              // sound handle: the click of each move
    int32_t menuOpenSound;               // sound handle: played when the menu opens
    std::vector<std::string> menuItems;  // items 1..menuItemCount (entry 0 unused)
    std::vector<std::string> builtInMenusTold;  // menu files stderr has named missing, once each

    // ---- story reader ----
    int32_t storyPosition;               // 1-based number of the chunk last spoken
    int32_t storyChunkCount;             // chunks the text was split into
    int32_t storyFillIndex;              // slot the next chunk goes into while splitting
    int32_t storySearchStart;            // position from which the period is searched (1)
    int32_t storyStopPosition;           // position of the first period left, 0 when none
    std::vector<std::string> storyChunks;  // chunks 1..storyChunkCount (entry 0 unused)
    int32_t storyOpenSound;              // sound handle: played when the reader opens
    int32_t storyContinueSound;          // sound handle: played before each next chunk
    int32_t storyCloseSound;             // sound handle: played when the reader closes

    // ---- shared by the menu and the reader ----
    int32_t screenMusic;                 // sound handle: music of the open menu or reader
};

extern GameState game;
