// The player's keys: which key does each action of a game and of the menus.
// The game asks for actions; this table turns each into the key code the
// keyboard service answers for. Kept in the settings file as
// `key-fire = Space` lines, with names a player can read and type.
#pragma once

#include <string>
#include <vector>

enum class Action {
    Fire, Left, Right, Radar, Landed, Health, Kills, MusicUp, MusicDown, Pause, Leave,
    SpeechSlower, SpeechFaster, SayAgain, EffectsDown, EffectsUp, SpeechSofter, SpeechLouder,
    MenuUp, MenuDown, Choose, JumpToEnd,
};
constexpr int ACTION_COUNT = static_cast<int>(Action::JumpToEnd) + 1;

struct KeyBindings {
    int code[ACTION_COUNT];   // key code per action, in the numbering of platform/keys.h
    KeyBindings();            // the game's own keys
    int operator[](Action a) const { return code[static_cast<int>(a)]; }
    int& operator[](Action a) { return code[static_cast<int>(a)]; }
    bool operator==(const KeyBindings& other) const;
};

const char* action_file_name(Action a);     // "fire": the file's key is "key-" + this
const char* action_spoken_name(Action a);   // "Fire", as the keys menu says it
int action_default_key(Action a);

// Key names: one per key the game can bind, matched without regard to case.
const char* key_name(int code);             // "LControl"; nullptr for a key without a name
std::string key_spoken_name(int code);      // "left Control", as a player says it
bool key_from_name(const std::string& name, int& code);

// What already does `code`, leaving `except` out: the spoken name of the
// action (or of the fixed key's use), or "" when the key is free.
std::string key_holder(const KeyBindings& keys, int code, Action except);

// The file's lines for the keys that differ from the game's own, in the
// order of the actions.
std::string bindings_text(const KeyBindings& keys);
// Applies every `key-ACTION = NAME` line of a settings file's text to
// `keys`. A line naming no action or no key, or a key that another action
// holds, is refused: that action keeps its own key and `notes` gets one line
// saying which line and why. Other lines are left to the settings parser.
void bindings_parse(const std::string& text, KeyBindings& keys, std::vector<std::string>& notes);
// The settings parser leaves these lines to bindings_parse.
bool is_binding_key(const std::string& settingKey);
