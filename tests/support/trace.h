// The headless trace read back: each line as (time, event, fields), or as its
// text without the time stamp, and the questions the tests ask of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace trace {

struct Event {
    uint32_t t;
    std::string name;    // sound_load, speech_speak, ...
    std::string fields;  // the rest of the line
};

inline std::vector<Event> events() {
    std::vector<Event> out;
    for (const std::string& line : headless::traced()) {
        std::istringstream in(line);
        Event e{};
        in >> e.t >> e.name;
        std::getline(in, e.fields);
        if (!e.fields.empty() && e.fields[0] == ' ') e.fields.erase(0, 1);
        out.push_back(e);
    }
    return out;
}

// The trace since the last clear, each line without its time stamp.
inline std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const std::string& line : headless::traced()) {
        size_t blank = line.find(' ');
        out.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
    }
    return out;
}

inline int countOf(const std::string& line) {
    std::vector<std::string> all = lines();
    return static_cast<int>(std::count(all.begin(), all.end(), line));
}

inline int countPrefix(const std::string& prefix) {
    int n = 0;
    for (const std::string& e : lines())
        if (e.rfind(prefix, 0) == 0) ++n;
    return n;
}

// Index of the first line equal to `line` at or after `from`, or -1.
inline int indexOf(const std::string& line, int from = 0) {
    std::vector<std::string> all = lines();
    for (int i = from; i < static_cast<int>(all.size()); ++i)
        if (all[i] == line) return i;
    return -1;
}

inline std::string playOnce(int h) { return "sound_play " + std::to_string(h) + " once"; }
inline std::string playLoop(int h) { return "sound_play " + std::to_string(h) + " loop"; }
inline std::string stopOf(int h) { return "sound_stop " + std::to_string(h); }
inline std::string speak(const std::string& text) { return "speech_speak \"" + text + "\""; }

// The text of a speech_speak line, its JSON quoting undone (the tests' texts
// are plain ASCII).
inline std::string unquote(const std::string& json) {
    std::string out;
    for (size_t i = 1; i + 1 < json.size(); i++) {
        if (json[i] == '\\' && i + 2 < json.size()) {
            char c = json[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            out += json[i];
        }
    }
    return out;
}

inline std::vector<std::string> spoken() {
    std::vector<std::string> out;
    for (const Event& e : events())
        if (e.name == "speech_speak") out.push_back(unquote(e.fields));
    return out;
}

// The path of a sound_load event's fields ("handle path").
inline std::string loadedPath(const Event& e) { return e.fields.substr(e.fields.find(' ') + 1); }

inline bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The handle a sound_load of `pathEnd` returned (the last such load, or the
// nth), or -1.
inline int loadedHandle(const std::string& pathEnd, int nth = -1) {
    std::vector<int> found;
    for (const Event& e : events())
        if (e.name == "sound_load" && endsWith(loadedPath(e), pathEnd)) found.push_back(std::stoi(e.fields));
    if (found.empty()) return -1;
    if (nth < 0) return found.back();
    return nth < static_cast<int>(found.size()) ? found[nth] : -1;
}

// Times of the events named `name` whose fields begin with `fieldsStart`.
inline std::vector<uint32_t> timesOf(const std::string& name, const std::string& fieldsStart = "") {
    std::vector<uint32_t> out;
    for (const Event& e : events())
        if (e.name == name && e.fields.compare(0, fieldsStart.size(), fieldsStart) == 0) out.push_back(e.t);
    return out;
}

}  // namespace trace
