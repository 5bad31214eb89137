// Every file the game reads, as the game names them (mixed case and both
// separators resolve to one data tree). The data check walks this list.
#pragma once

#include "game/ship_kinds.h"

namespace asset {

inline constexpr const char* LOGO1 = "sounds/misc/logo1.wav";
inline constexpr const char* LOGO2 = "sounds/misc/logo2.wav";
inline constexpr const char* SPEAKER_TEST = "Sounds/misc/Speakertest.wav";
inline constexpr const char* UNAVAILABLE = "Sounds/misc/M_Unavailable.wav";
inline constexpr const char* RADAR_ON = "sounds/misc/RadarOn.wav";
inline constexpr const char* RADAR_OFF = "sounds/misc/RadarOff.wav";
inline constexpr const char* RADAR = "sounds/misc/radar.wav";
inline constexpr const char* MENU_OPEN = "Sounds/misc/M_Open.wav";
inline constexpr const char* MENU_CLICK = "Sounds/Misc/M_Click.wav";
inline constexpr const char* MENU_SELECT = "Sounds/misc/M_Select.wav";
inline constexpr const char* STORY_OPEN = "sounds/misc/S_Open.wav";
inline constexpr const char* STORY_CONTINUE = "sounds/misc/s_continue.wav";
inline constexpr const char* STORY_CLOSE = "sounds/misc/s_close.wav";
inline constexpr const char* AMBIENCE = "sounds/amb/ambience.wav";
inline constexpr const char* POWER_UP = "sounds/laser/laserpowerup.wav";
inline constexpr const char* LASER[6] = {nullptr, "sounds/laser/laser1.wav", "sounds/laser/laser2.wav",
                                         "sounds/laser/laser3.wav", "sounds/laser/laser4.wav",
                                         "sounds/laser/laser5.wav"};
inline constexpr const char* GAME_MUSIC_FIRST = "Sounds/music/game1.wav";
inline constexpr const char* GAME_MUSIC_ENDLESS = "Sounds/music/Game.wav";
// The endless music is written at this rate and starts at it, its own
// speed; every speed-up of the endless phase raises it.
inline constexpr int ENDLESS_MUSIC_RATE = 35000;
inline constexpr const char* MUSIC_FOLDER = "sounds/music/";   // + music name + ".wav"
inline constexpr const char* MENU_FOLDER = "Menu\\";           // + menu name + ".mnu"

// Ship sounds by type and slot (ship_kinds.h); nullptr where a type has none.
inline constexpr const char* SHIP[ship_type::COUNT + 1][ship_sound::COUNT + 1] = {
    {},
    {nullptr, "sounds/ships/1/loop.wav", "sounds/ships/1/land.wav", "sounds/ships/1/destroy.wav",
     "sounds/Ships/1/hit.wav", nullptr, nullptr, nullptr, nullptr},
    {nullptr, "sounds/ships/2/loop.wav", "sounds/ships/2/land.wav", "sounds/ships/2/destroy.wav",
     "sounds/Ships/2/hit.wav", nullptr, nullptr, nullptr, nullptr},
    {nullptr, "sounds/ships/3/loop.wav", "sounds/ships/3/land.wav", "sounds/ships/3/destroy.wav",
     "sounds/Ships/3/hit.wav", nullptr, nullptr, nullptr, nullptr},
    {nullptr, "sounds/ships/4/loop.wav", "sounds/ships/4/land.wav", "sounds/ships/4/destroy.wav",
     "sounds/Ships/4/hit.wav", "sounds/Ships/4/cloak.wav", "sounds/Ships/4/Uncloak.wav", nullptr,
     nullptr},
    {nullptr, "sounds/ships/5/loop.wav", "sounds/ships/5/land.wav", "sounds/ships/5/destroy.wav",
     "sounds/Ships/5/hit.wav", nullptr, nullptr, "sounds/Ships/5/laser.wav",
     "sounds/Ships/5/laserhit.wav"},
};

// The music names the menu and the story reader are given.
inline constexpr const char* MUSIC_NAMES[] = {"Menu", "S2", "s1", "s5", "S5", "S6", "S3", "S4",
                                              "Gameover"};

}  // namespace asset
