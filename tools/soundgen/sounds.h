// Every sound the game plays, one maker function each. Makers return raw
// levels; main.cpp sets the final level of each file from its table.
#pragma once

#include "dsp.h"

constexpr int FX_RATE = 44100;     // effects and ship sounds
constexpr int MUSIC_RATE = 32000;  // music loops, stereo

struct Sound {
    int rate = FX_RATE;
    int channels = 1;
    Buf data;                      // interleaved when stereo
};

inline size_t secs(double s, int rate = FX_RATE) { return static_cast<size_t>(s * rate + 0.5); }

// menus, story reader, radar, speaker test (sfx_ui.cpp)
Sound make_menu_open();
Sound make_menu_click();
Sound make_menu_select();
Sound make_unavailable();
Sound make_story_open();
Sound make_story_continue();
Sound make_story_close();
Sound make_radar_beep();
Sound make_radar_on();
Sound make_radar_off();
Sound make_speaker_test();

// logos (sfx_logo.cpp)
Sound make_logo1();
Sound make_logo2();

// the player's laser and the ambience (sfx_laser.cpp)
Sound make_power_up();
Sound make_laser(int level);
Sound make_ambience();

// ships (sfx_ships.cpp); type 1..5
Sound make_ship_loop(int type);
Sound make_ship_land(int type);
Sound make_ship_destroy(int type);
Sound make_ship_hit(int type);
Sound make_cloak(bool uncloak);
Sound make_enemy_laser();
Sound make_laser_hit();

// music (music_tracks.cpp)
Sound make_music(const char* name);
