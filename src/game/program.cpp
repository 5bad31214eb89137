// The real program's entry: the command line is read first (help, version
// and the voice list need no window), then the player's settings file, with
// this run's options on top of it, and then the game.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/game.h"
#include "runtime/speech.h"
#include "runtime/window.h"
#include "settings/command_line.h"
#include "settings/settings.h"

namespace {

// What went to stdout must have arrived: a full disk or a closed pipe is a
// failure, not a silent success (stdout is buffered, so it shows at the flush).
int outputWritten(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "skyrend: cannot write the output: %s\n", std::strerror(errno));
    return 1;
}

// The built-in voices as ever, then a running daemon's under a line of their
// own, since with speech = speech-dispatcher the voice is one of the daemon's.
int listVoices() {
    const std::vector<std::string> builtIn = speech_voice_list();
    std::string why;
    const std::vector<std::string> daemon = speech_daemon_voice_list(why);
    if (builtIn.empty()) std::fprintf(stderr, "skyrend: the built-in speech engine could not start\n");
    if (!why.empty()) std::fprintf(stderr, "skyrend: %s\n", why.c_str());
    for (const std::string& v : builtIn) std::printf("%s\n", v.c_str());
    if (!daemon.empty())
        std::printf("%sspeech-dispatcher (speech = speech-dispatcher, voice = one of these):\n",
                    builtIn.empty() ? "" : "\n");
    for (const std::string& v : daemon) std::printf("%s\n", v.c_str());
    return builtIn.empty() && daemon.empty() ? 1 : 0;
}

// Without a home folder there is nowhere to keep the file: the run still
// takes the player's changes, and says once that they will not last.
void openSettings() {
    const std::string path = settings_default_path();
    if (!path.empty()) return settings_open(path);
    std::fprintf(stderr, "skyrend: neither HOME nor XDG_CONFIG_HOME is set, so settings changed in play "
                         "are not kept (they belong in $XDG_CONFIG_HOME/skyrend/settings.conf)\n");
    settings_open_nowhere();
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
    if (line.help) return outputWritten(std::printf("%s", SKYREND_USAGE) < 0);
    if (line.version) return outputWritten(std::printf("skyrend %s\n", SKYREND_VERSION) < 0);
    if (line.listVoices) return outputWritten(listVoices());
    // An accidental second start (a double Enter) shows the game already
    // playing instead of starting a second sound stream.
    if (!first_instance()) return 0;
    openSettings();
    overrideSettings(line);
    screen_windowed(line.windowed);
    return skyrendMain();
}
