// The sound catalogue: every sound a game plays, offered as an audio menu
// (menu file "sounds"), so a player can learn each one before meeting it.
#pragma once

enum class Demo {
    ONCE,     // played once, as the game plays it
    ENGINE,   // a ship's loop at its lowest and highest pitch, each left then right
    BEEPS,    // the radar's beat: once every fifth frame
    LOOP,     // a loop heard for a while
};

struct CatalogueEntry {
    const char* item;          // the menu item, as the built-in menu speaks it
    const char* path;          // the sound, as the game loads it
    Demo demo;                 // how it is played
    const char* description;   // spoken once it has been heard
};

// Entry i is menu item i + 1; every item after the last entry goes back.
extern const CatalogueEntry CATALOGUE[];
extern const int CATALOGUE_SIZE;

// Runs the catalogue until its back item is chosen.
void soundCatalogue();
