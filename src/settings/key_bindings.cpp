// The bindings table and its lines in the settings file. A bad binding line
// costs only its own action, not the whole file: a player who mistypes one
// key name keeps every other key and setting they chose.
#include "settings/key_bindings.h"

#include <sstream>

#include "platform/keys.h"

namespace {

struct ActionInfo {
    const char* file;
    const char* spoken;
    int defaultKey;
};

// In the order of Action.
constexpr ActionInfo ACTIONS[ACTION_COUNT] = {
    {"fire", "Fire", key::LCONTROL},
    {"left", "Move left", key::LEFT},
    {"right", "Move right", key::RIGHT},
    {"radar", "Radar", key::R},
    {"landed", "Ships landed", key::L},
    {"health", "Health", key::H},
    {"kills", "Ships killed", key::S},
    {"music-up", "Music louder", key::PAGEUP},
    {"music-down", "Music softer", key::PAGEDOWN},
    {"pause", "Pause", key::P},
    {"leave", "Leave the game", key::ESCAPE},
    {"speech-slower", "Speech slower", key::F2},
    {"speech-faster", "Speech faster", key::F3},
    {"say-again", "Say the last text again", key::F4},
    {"effects-down", "Effects softer", key::F5},
    {"effects-up", "Effects louder", key::F6},
    {"speech-softer", "Speech softer", key::F7},
    {"speech-louder", "Speech louder", key::F8},
    {"menu-up", "Menu up", key::UP},
    {"menu-down", "Menu down", key::DOWN},
    {"choose", "Choose", key::RETURN},
    {"jump-to-end", "Jump to the last chapter", key::F12},
};

// Keys with a fixed use that no binding may take: the main menu's two extra
// keys, and the keyboard's own Pause key, which pauses whatever P is bound to.
struct FixedKey {
    int code;
    const char* use;
};
constexpr FixedKey FIXED[] = {
    {key::C, "the sound catalogue"}, {key::K, "the keys menu"}, {key::PAUSE, "Pause"}};

const char* const PREFIX = "key-";

std::string trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A `#` at the start, or after a blank, begins a comment.
std::string withoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

// At most a short, printable piece of what the file said.
std::string quoted(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < 24; ++i)
        out += (s[i] >= 0x20 && s[i] < 0x7F) ? s[i] : '?';
    return "\"" + out + (s.size() > 24 ? "...\"" : "\"");
}

bool actionFromName(const std::string& name, Action& out) {
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (name == ACTIONS[i].file) {
            out = static_cast<Action>(i);
            return true;
        }
    return false;
}

// "fire keeps LControl": what a refused line leaves the player with.
std::string keeps(Action a) {
    return std::string("; ") + ACTIONS[static_cast<int>(a)].file + " keeps " +
           key_name(ACTIONS[static_cast<int>(a)].defaultKey);
}

// Takes the later of two file lines (or the file's against a default) back to
// its default until no key is held twice. Defaults never clash with each
// other, so each round frees one action for good and this ends.
// `line[a]` is the file line that set action a, 0 for none.
void refuseClashes(KeyBindings& keys, int (&line)[ACTION_COUNT], std::vector<std::string>& notes) {
    for (bool changed = true; changed;) {
        changed = false;
        for (int a = 0; a < ACTION_COUNT && !changed; ++a)
            for (int b = 0; b < ACTION_COUNT && !changed; ++b) {
                if (a == b || keys.code[a] != keys.code[b] || line[a] == 0) continue;
                if (line[b] > line[a]) continue;   // b's line is the later one: b goes back
                notes.push_back("line " + std::to_string(line[a]) + ": " + key_name(keys.code[a]) +
                                " is already the key of " + ACTIONS[b].spoken + keeps(static_cast<Action>(a)));
                keys.code[a] = ACTIONS[a].defaultKey;
                line[a] = 0;
                changed = true;
            }
    }
}

// One binding line; returns the fault, or "" when `keys` took it.
std::string applyLine(const std::string& key, const std::string& value, KeyBindings& keys, Action& action) {
    if (!actionFromName(key.substr(4), action)) return quoted(key) + " is no action";
    int code = 0;
    if (!key_from_name(value, code)) return quoted(value) + " is no key name" + keeps(action);
    for (const FixedKey& f : FIXED)
        if (f.code == code && !(f.code == key::PAUSE && action == Action::Pause))
            return std::string(key_name(code)) + " is kept for " + f.use + keeps(action);
    keys[action] = code;
    return "";
}

}  // namespace

KeyBindings::KeyBindings() {
    for (int i = 0; i < ACTION_COUNT; ++i) code[i] = ACTIONS[i].defaultKey;
}

bool KeyBindings::operator==(const KeyBindings& other) const {
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (code[i] != other.code[i]) return false;
    return true;
}

const char* action_file_name(Action a) { return ACTIONS[static_cast<int>(a)].file; }
const char* action_spoken_name(Action a) { return ACTIONS[static_cast<int>(a)].spoken; }
int action_default_key(Action a) { return ACTIONS[static_cast<int>(a)].defaultKey; }

std::string key_holder(const KeyBindings& keys, int code, Action except) {
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (i != static_cast<int>(except) && keys.code[i] == code) return ACTIONS[i].spoken;
    for (const FixedKey& f : FIXED)
        if (f.code == code && !(f.code == key::PAUSE && except == Action::Pause)) return f.use;
    return "";
}

bool is_binding_key(const std::string& settingKey) { return settingKey.rfind(PREFIX, 0) == 0; }

std::string bindings_text(const KeyBindings& keys) {
    std::ostringstream out;
    for (int i = 0; i < ACTION_COUNT; ++i)
        if (keys.code[i] != ACTIONS[i].defaultKey)
            out << PREFIX << ACTIONS[i].file << " = " << key_name(keys.code[i]) << "\n";
    return out.str();
}

void bindings_parse(const std::string& text, KeyBindings& keys, std::vector<std::string>& notes) {
    int setBy[ACTION_COUNT] = {};
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);   // Notepad's mark
        const std::string t = trim(withoutComment(line));
        const size_t eq = t.find('=');
        if (eq == std::string::npos || !is_binding_key(trim(t.substr(0, eq)))) continue;
        Action action = Action::Fire;
        const std::string fault = applyLine(trim(t.substr(0, eq)), trim(t.substr(eq + 1)), keys, action);
        if (fault.empty()) setBy[static_cast<int>(action)] = number;
        else notes.push_back("line " + std::to_string(number) + ": " + fault);
    }
    refuseClashes(keys, setBy, notes);
}
