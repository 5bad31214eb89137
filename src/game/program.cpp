// The real program's entry: the command line is read first (help, version
// and the voice list need no window), then the player's settings file, with
// this run's options on top of it, and then the game.
#include <cstdio>
#include <string>
#include <vector>

#include "game/game.h"
#include "runtime/speech.h"
#include "runtime/window.h"
#include "settings/command_line.h"
#include "settings/settings.h"

namespace {

int listVoices() {
    std::vector<std::string> voices = speech_voice_list();
    if (voices.empty()) {
        std::fprintf(stderr, "skyrend: the built-in speech engine could not start\n");
        return 1;
    }
    for (const std::string& v : voices) std::printf("%s\n", v.c_str());
    return 0;
}

void overrideSettings(const CommandLine& line) {
    settings_override([&line](Settings& s) {
        if (line.speechGiven) s.speech = line.speech;
        if (line.rate > 0) s.speechRate = line.rate;
        if (line.voiceGiven) s.voice = line.voice;
    });
}

}  // namespace

int skyrendRun(int argc, char** argv) {
    CommandLine line;
    std::string fault = parse_command_line(std::vector<std::string>(argv + 1, argv + argc), line);
    if (!fault.empty()) {
        std::fprintf(stderr, "skyrend: %s\n%s", fault.c_str(), SKYREND_USAGE);
        return 2;
    }
    if (line.help) return std::printf("%s", SKYREND_USAGE) < 0;
    if (line.version) return std::printf("skyrend %s\n", SKYREND_VERSION) < 0;
    if (line.listVoices) return listVoices();
    settings_open(settings_default_path());
    overrideSettings(line);
    screen_windowed(line.windowed);
    return skyrendMain();
}
