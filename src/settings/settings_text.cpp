// The settings file's text: one `key = value` line per field, in a fixed
// order, with a comment on top. Reading accepts blank lines, `#` comments (a
// whole line, or after a value and a blank), blanks around keys and values and
// the byte-order mark Notepad puts first; anything else is a bad line.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "settings/settings.h"

namespace {

const char* const CHOICE_NAMES[] = {"auto",          "speech-dispatcher", "built-in", "none",
                                     "screen-reader", "sapi",              "browser"};
const char* const HEADER = "# Skyrend settings: the game rewrites this file when you change a setting in play.\n";
const std::string BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr size_t QUOTE_MAX = 32;  // bytes of a bad line quoted back to the terminal

// A piece of the file as it may be shown on a terminal: printable ASCII only
// (anything else as \xNN, so no escape sequence from the file reaches it),
// and short, as the piece may be a whole megabyte-long line.
std::string quoted(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size() && i < QUOTE_MAX; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return s.size() > QUOTE_MAX ? out + "..." : out;
}

// Where a line's comment begins: a `#` first, or after a blank (so a value
// may hold a `#` of its own, as in "a#b"); npos when it has none.
size_t commentStart(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
    return std::string::npos;
}

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// The key of a `key = value` line; "" for a blank line, a comment or a bad line.
std::string keyOf(const std::string& line) {
    std::string t = line.substr(0, commentStart(line));
    size_t eq = t.find('=');
    return eq == std::string::npos ? "" : trim(t.substr(0, eq));
}

// The line of `key` with `value`: the person's indent, the blanks before their
// comment and the comment itself stay, and so does a Windows line end.
std::string withValue(std::string line, const std::string& key, const std::string& value) {
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.pop_back();
    std::string indent = line.substr(0, line.find_first_not_of(" \t"));
    size_t comment = commentStart(line);
    std::string tail;
    if (comment != std::string::npos) tail = line.substr(line.find_last_not_of(" \t", comment - 1) + 1);
    return indent + key + " = " + value + tail + (cr ? "\r" : "");
}

bool parseInt(const std::string& v, int low, int high, int& out) {
    if (v.empty() || v.size() > 6 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    int n = std::atoi(v.c_str());
    if (n < low || n > high) return false;
    out = n;
    return true;
}

bool parseSwitch(const std::string& v, bool& out) {
    if (v == "on") out = true;
    else if (v == "off") out = false;
    else return false;
    return true;
}

// One `key = value`; returns the fault, or "" when the line is good.
std::string applyField(const std::string& key, const std::string& v, Settings& s) {
    if (is_binding_key(key)) return "";   // bindings_parse's, after the rest
    if (key == "speech")
        return speech_choice_from(v, s.speech)
                   ? ""
                   : "speech must be auto, speech-dispatcher, built-in, screen-reader, sapi, browser or none";
    if (key == "speech-rate")
        return parseInt(v, SPEECH_RATE_MIN, SPEECH_RATE_MAX, s.speechRate) ? "" : "speech-rate must be 80 to 450";
    if (key == "voice") {
        for (char c : v)
            if (c < 0x20 || c > 0x7E) return "voice must be a plain name such as en-us";
        s.voice = v;
        return "";
    }
    if (key == "speech-volume") return parseInt(v, 0, 100, s.speechVolume) ? "" : "speech-volume must be 0 to 100";
    if (key == "effects-volume") return parseInt(v, 0, 100, s.effectsVolume) ? "" : "effects-volume must be 0 to 100";
    if (key == "ducking") return parseSwitch(v, s.ducking) ? "" : "ducking must be on or off";
    if (key == "pause-on-focus-loss")
        return parseSwitch(v, s.pauseOnFocusLoss) ? "" : "pause-on-focus-loss must be on or off";
    return "unknown setting \"" + quoted(key) + "\"";
}

}  // namespace

const char* speech_choice_name(SpeechChoice choice) { return CHOICE_NAMES[static_cast<int>(choice)]; }

bool speech_choice_from(const std::string& name, SpeechChoice& out) {
    for (int i = 0; i < static_cast<int>(std::size(CHOICE_NAMES)); ++i)
        if (name == CHOICE_NAMES[i]) {
            out = static_cast<SpeechChoice>(i);
            return true;
        }
    return false;
}

SettingsLines settings_lines(const Settings& s) {
    SettingsLines lines = {{"speech", speech_choice_name(s.speech)},
                           {"speech-rate", std::to_string(s.speechRate)},
                           {"voice", s.voice},
                           {"speech-volume", std::to_string(s.speechVolume)},
                           {"effects-volume", std::to_string(s.effectsVolume)},
                           {"ducking", s.ducking ? "on" : "off"},
                           {"pause-on-focus-loss", s.pauseOnFocusLoss ? "on" : "off"}};
    // Every key, the game's own included, so a save notices a key put back.
    for (int i = 0; i < ACTION_COUNT; ++i) {
        const Action a = static_cast<Action>(i);
        lines.emplace_back(std::string("key-") + action_file_name(a), key_name(s.keys[a]));
    }
    return lines;
}

std::string settings_text(const Settings& s) {
    std::string out = HEADER;
    for (const auto& [key, value] : settings_lines(s))
        if (!is_binding_key(key)) out += key + " = " + value + "\n";
    return out + bindings_text(s.keys);
}

bool settings_parse(const std::string& text, Settings& out, int& badLine, std::string& why,
                    std::vector<std::string>* keyNotes) {
    Settings s = out;
    std::istringstream in(text.compare(0, 3, BYTE_ORDER_MARK) == 0 ? text.substr(3) : text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string t = trim(line.substr(0, commentStart(line)));
        if (t.empty()) continue;
        size_t eq = t.find('=');
        why = eq == std::string::npos ? "expected \"key = value\""
                                      : applyField(trim(t.substr(0, eq)), trim(t.substr(eq + 1)), s);
        if (!why.empty()) {
            badLine = number;
            return false;
        }
    }
    std::vector<std::string> notes;
    bindings_parse(text, s.keys, notes);
    if (keyNotes) *keyNotes = notes;
    out = s;
    return true;
}

std::string settings_raise_to_floors(Settings& s) {
    if (s.speechVolume >= SPEECH_VOLUME_MIN) return "";
    const std::string note = "speech-volume " + std::to_string(s.speechVolume) + " is too low to hear; using " +
                             std::to_string(SPEECH_VOLUME_MIN);
    s.speechVolume = SPEECH_VOLUME_MIN;
    return note;
}

std::string settings_text_with(const std::string& text, const std::string& key, const std::string& value) {
    const bool marked = text.compare(0, 3, BYTE_ORDER_MARK) == 0;
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::string out = marked ? BYTE_ORDER_MARK : "";
    bool found = false;
    for (size_t pos = marked ? 3 : 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        const bool ofKey = keyOf(line) == key;
        found = found || ofKey;
        out += ofKey ? withValue(line, key, value) : line;
        if (end == std::string::npos) break;
        out += '\n';
        pos = end + 1;
    }
    if (found) return out;
    if (!out.empty() && out.back() != '\n') out += eol;
    return out + key + " = " + value + eol;
}
