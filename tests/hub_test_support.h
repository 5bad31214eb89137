// Shared by the menu and hub tests: a fresh headless run, key scripts, a
// scratch data tree, and the trace read back as (time, event, fields).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "runtime/keyboard.h"
#include "runtime/paths.h"
#include "runtime/sound.h"
#include "runtime/speech.h"
#include "runtime/textfile.h"
#include "runtime/window.h"

namespace hub {

struct Event {
    uint32_t t;
    std::string name;    // sound_load, speech_speak, ...
    std::string fields;  // the rest of the line
};

inline std::vector<Event> events() {
    std::vector<Event> out;
    for (const std::string& line : headless::traced()) {
        std::istringstream in(line);
        Event e;
        in >> e.t >> e.name;
        std::getline(in, e.fields);
        if (!e.fields.empty() && e.fields[0] == ' ') e.fields.erase(0, 1);
        out.push_back(e);
    }
    return out;
}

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

// The handle a sound_load of `pathEnd` returned (the last such load), or -1.
inline int loadedHandle(const std::string& pathEnd, int nth = -1) {
    std::vector<int> found;
    for (const Event& e : events()) {
        if (e.name != "sound_load") continue;
        size_t blank = e.fields.find(' ');
        std::string path = e.fields.substr(blank + 1);
        if (path.size() >= pathEnd.size() &&
            path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            found.push_back(std::stoi(e.fields.substr(0, blank)));
    }
    if (found.empty()) return -1;
    if (nth < 0) return found.back();
    return nth < static_cast<int>(found.size()) ? found[nth] : -1;
}

// Times of the events named `name` whose fields begin with `fieldsStart`.
inline std::vector<uint32_t> timesOf(const std::string& name, const std::string& fieldsStart = "") {
    std::vector<uint32_t> out;
    for (const Event& e : events())
        if (e.name == name && e.fields.compare(0, fieldsStart.size(), fieldsStart) == 0)
            out.push_back(e.t);
    return out;
}

// The script's times count from now, so one test can run several menus.
inline void useKeys(const std::string& script) {
    std::vector<headless::KeyEvent> keys;
    std::string error;
    ASSERT_TRUE(headless::parse_key_script(script, keys, error)) << error;
    for (headless::KeyEvent& k : keys) k.time += headless::now();
    headless::set_key_script(keys);
}

// A scratch data tree, removed when the test ends.
class DataTree {
public:
    DataTree() {
        static int counter = 0;
        root_ = std::filesystem::temp_directory_path() /
                ("skyrend-hub-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root_);
    }
    ~DataTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    void write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path p = root_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A short, valid 16-bit mono WAV.
    void writeWav(const std::string& relative, int frames = 4410) const {
        std::string b = "RIFF";
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) b += char((v >> (8 * i)) & 0xFF); };
        auto u16 = [&](uint16_t v) { b += char(v & 0xFF); b += char(v >> 8); };
        u32(36 + frames * 2);
        b += "WAVEfmt ";
        u32(16); u16(1); u16(1); u32(22050); u32(44100); u16(2); u16(16);
        b += "data";
        u32(frames * 2);
        for (int i = 0; i < frames; i++) u16(static_cast<uint16_t>((i % 50) * 400));
        write(relative, b);
    }
    std::string path() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// A fresh process as far as the game and the headless platform go.
inline void freshRun(const std::string& dataRoot) {
    headless::reset();
    game = GameState{};
    set_data_root(dataRoot);
    forget_resolved_paths();
    headless::trace_to_memory(true);
}

// The services the menu stands on, up and down.
inline void servicesUp() {
    speech_init();
    sound_init();
    keyboard_init();
}

inline void servicesDown() {
    speech_shutdown();
    sound_shutdown();
    keyboard_shutdown();
    file_close_all();
}

}  // namespace hub
