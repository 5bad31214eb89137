// The settings file's text: one `key = value` line per field, in a fixed
// order, with a comment on top. Reading accepts blank lines, `#` comments and
// blanks around keys and values; anything else is a bad line.
#include <cstdlib>
#include <sstream>

#include "settings/settings.h"

namespace {

const char* const CHOICE_NAMES[] = {"auto", "speech-dispatcher", "built-in", "none"};

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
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
    if (key == "speech")
        return speech_choice_from(v, s.speech) ? "" : "speech must be auto, speech-dispatcher, built-in or none";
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
    return "unknown setting \"" + key + "\"";
}

}  // namespace

const char* speech_choice_name(SpeechChoice choice) { return CHOICE_NAMES[static_cast<int>(choice)]; }

bool speech_choice_from(const std::string& name, SpeechChoice& out) {
    for (int i = 0; i < 4; ++i)
        if (name == CHOICE_NAMES[i]) {
            out = static_cast<SpeechChoice>(i);
            return true;
        }
    return false;
}

std::string settings_text(const Settings& s) {
    std::ostringstream out;
    out << "# Skyrend settings: the game rewrites this file when you change a setting in play.\n"
        << "speech = " << speech_choice_name(s.speech) << "\n"
        << "speech-rate = " << s.speechRate << "\n"
        << "voice = " << s.voice << "\n"
        << "speech-volume = " << s.speechVolume << "\n"
        << "effects-volume = " << s.effectsVolume << "\n"
        << "ducking = " << (s.ducking ? "on" : "off") << "\n"
        << "pause-on-focus-loss = " << (s.pauseOnFocusLoss ? "on" : "off") << "\n";
    return out.str();
}

bool settings_parse(const std::string& text, Settings& out, int& badLine, std::string& why) {
    Settings s = out;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        size_t eq = t.find('=');
        why = eq == std::string::npos ? "expected \"key = value\""
                                      : applyField(trim(t.substr(0, eq)), trim(t.substr(eq + 1)), s);
        if (!why.empty()) {
            badLine = number;
            return false;
        }
    }
    out = s;
    return true;
}
