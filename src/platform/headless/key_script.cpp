// Parsing of the key script: "T down KEY", "T up KEY", "T tap KEY [HOLD]",
// '#' starts a comment. Events come out in the order they are applied: by
// time, and for equal times in the order their lines stand in the file.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/keys.h"

namespace {

struct Named {
    const char* name;
    int code;
};
constexpr Named KEY_NAMES[] = {
    {"escape", key::ESCAPE},     {"return", key::RETURN},     {"space", key::SPACE},
    {"r", key::R},               {"s", key::S},               {"h", key::H},
    {"l", key::L},               {"f12", key::F12},           {"lcontrol", key::LCONTROL},
    {"rcontrol", key::RCONTROL}, {"pageup", key::PAGEUP},     {"pagedown", key::PAGEDOWN},
    {"left", key::LEFT},         {"right", key::RIGHT},       {"up", key::UP},
    {"down", key::DOWN},
    // the player's own keys
    {"f2", key::F2},             {"f3", key::F3},             {"f4", key::F4},
    {"f5", key::F5},             {"f6", key::F6},             {"f7", key::F7},
    {"f8", key::F8},             {"p", key::P},               {"pause", key::PAUSE},
};
constexpr uint32_t DEFAULT_HOLD = 50;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name from the list (any letter case) or 0xNN.
int parse_key(const std::string& word) {
    std::string w = lower(word);
    for (const Named& n : KEY_NAMES)
        if (w == n.name) return n.code;
    if (w.size() < 3 || w.size() > 4 || w[0] != '0' || w[1] != 'x') return -1;
    int code = 0;
    for (size_t i = 2; i < w.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(w[i]))) return -1;
        code = code * 16 + (std::isdigit(static_cast<unsigned char>(w[i])) ? w[i] - '0' : w[i] - 'a' + 10);
    }
    return code;
}

struct Ordered {
    headless::KeyEvent event;
    size_t line;  // the file position its order follows
    int sub;      // a tap's down before its up when the hold is 0
};

// One line without its comment; appends its events or returns the fault.
std::string parse_line(const std::string& text, size_t line, std::vector<Ordered>& out) {
    std::istringstream in(text.substr(0, text.find('#')));
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    if (w.empty()) return "";
    uint32_t t = 0;
    if (!headless::parse_number(w[0], t)) return "the time \"" + w[0] + "\" is not a number of ms";
    if (w.size() < 3) return "expected \"T down|up|tap KEY\"";
    std::string verb = lower(w[1]);
    int code = parse_key(w[2]);
    if (code < 0) return "unknown key \"" + w[2] + "\"";
    if (verb == "down" || verb == "up") {
        if (w.size() != 3) return "unexpected \"" + w[3] + "\" after the key";
        out.push_back({{t, code, verb == "down"}, line, 0});
        return "";
    }
    if (verb != "tap") return "unknown action \"" + w[1] + "\" (down, up or tap)";
    if (w.size() > 4) return "unexpected \"" + w[4] + "\" after the hold";
    uint32_t hold = DEFAULT_HOLD;
    if (w.size() == 4 && !headless::parse_number(w[3], hold)) return "the hold \"" + w[3] + "\" is not a number of ms";
    if (hold > UINT32_MAX - t) return "the tap ends beyond the clock's range";
    out.push_back({{t, code, true}, line, 0});
    out.push_back({{t + hold, code, false}, line, 1});
    return "";
}

}  // namespace

namespace headless {

// A plain decimal number that fits 32 bits; no sign, no blanks.
bool parse_number(const std::string& s, uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
}


bool parse_key_script(const std::string& text, std::vector<KeyEvent>& out, std::string& error) {
    std::vector<Ordered> events;
    std::istringstream in(text);
    size_t line = 0;
    for (std::string s; std::getline(in, s);) {
        ++line;
        if (!s.empty() && s.back() == '\r') s.pop_back();
        std::string fault = parse_line(s, line, events);
        if (!fault.empty()) {
            error = "key script line " + std::to_string(line) + ": " + fault + ": " + s;
            return false;
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Ordered& a, const Ordered& b) {
        if (a.event.time != b.event.time) return a.event.time < b.event.time;
        if (a.line != b.line) return a.line < b.line;
        return a.sub < b.sub;
    });
    out.clear();
    for (const Ordered& e : events) out.push_back(e.event);
    return true;
}

}  // namespace headless
