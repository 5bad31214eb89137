// The texts that teach the keys name the keys in force. Each phrase below is
// replaced whole, and only when one of its keys was rebound, so a player on
// the game's own keys hears the texts exactly as they were written.
#include <string>

#include "game/controls.h"

namespace {

struct KeyPhrase {
    const char* phrase;    // as the texts say it with the game's own keys
    Action first, second;  // the keys it names (the same twice for one key)
    const char* rebound;   // the phrase with "{1}" and "{2}" for the keys' names
};

const KeyPhrase PHRASES[] = {
    // the help text
    {"are left and right, to move", Action::Left, Action::Right, "are {1} and {2}, to move"},
    {"Hold down Control,", Action::Fire, Action::Fire, "Hold down {1},"},
    {"Release control,", Action::Fire, Action::Fire, "Release {1},"},
    {"Pressing R will", Action::Radar, Action::Radar, "Pressing {1} will"},
    {"F2 and F3 make speech", Action::SpeechSlower, Action::SpeechFaster, "{1} and {2} make speech"},
    {"F4 says the last", Action::SayAgain, Action::SayAgain, "{1} says the last"},
    {"F5 and F6 turn the effects", Action::EffectsDown, Action::EffectsUp, "{1} and {2} turn the effects"},
    {"F7 and F8 turn speech", Action::SpeechSofter, Action::SpeechLouder, "{1} and {2} turn speech"},
    {"P or Pause pauses", Action::Pause, Action::Pause, "{1} or Pause pauses"},
    // the sound catalogue
    {"hold left Control.", Action::Fire, Action::Fire, "hold {1}."},
    {"left Control let go", Action::Fire, Action::Fire, "{1} let go"},
    {": Control held", Action::Fire, Action::Fire, ": {1} held"},
    {"R switched", Action::Radar, Action::Radar, "{1} switched"},
    // the intro
    {"Use the left and right arrow keys", Action::Left, Action::Right, "Use the {1} and {2} keys"},
    {"Hold down the left Control key", Action::Fire, Action::Fire, "Hold down the {1} key"},
    {"Let go of the Control key", Action::Fire, Action::Fire, "Let go of the {1} key"},
    {"Press R to", Action::Radar, Action::Radar, "Press {1} to"},
    {"Press L to", Action::Landed, Action::Landed, "Press {1} to"},
    {", H to hear", Action::Health, Action::Health, ", {1} to hear"},
    {"and S to hear", Action::Kills, Action::Kills, "and {1} to hear"},
    {"Page Up and Page Down turn", Action::MusicUp, Action::MusicDown, "{1} and {2} turn"},
    {"Escape ends the game", Action::Leave, Action::Leave, "{1} ends the game"},
    {"Return reads on", Action::Choose, Action::Choose, "{1} reads on"},
    {"holding Escape skips", Action::Leave, Action::Leave, "holding {1} skips"},
};

bool rebound(Action a) { return actionKey(a) != action_default_key(a); }

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string withKeysInForce(const std::string& text) {
    std::string out = text;
    for (const KeyPhrase& p : PHRASES) {
        if (!rebound(p.first) && !rebound(p.second)) continue;
        std::string words = p.rebound;
        replaceAll(words, "{1}", key_spoken_name(actionKey(p.first)));
        replaceAll(words, "{2}", key_spoken_name(actionKey(p.second)));
        replaceAll(out, p.phrase, words);
    }
    return out;
}
