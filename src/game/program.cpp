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
// What could not be listed goes to `notes`.
int voicesText(std::string& text, std::string& notes) {
    const std::vector<std::string> builtIn = speech_voice_list();
    std::string why;
    const std::vector<std::string> daemon = speech_daemon_voice_list(why);
    if (builtIn.empty()) notes += "skyrend: the built-in speech engine could not start\n";
    if (!why.empty()) notes += "skyrend: " + why + "\n";
    for (const std::string& v : builtIn) text += v + "\n";
    if (!daemon.empty())
        text += std::string(builtIn.empty() ? "" : "\n") +
                "speech-dispatcher (speech = speech-dispatcher, voice = one of these):\n";
    for (const std::string& v : daemon) text += v + "\n";
    return builtIn.empty() && daemon.empty() ? 1 : 0;
}

// The text of --help, --version or --list-voices (help first) and the exit
// code. Where there is no console to write to (a Windows program started
// from Explorer) it is shown in a message box.
int showInfo(const CommandLine& line) {
    std::string text, notes;
    int code = 0;
    if (line.help) text = SKYREND_USAGE;
    else if (line.version) text = std::string("skyrend ") + SKYREND_VERSION + "\n";
    else code = voicesText(text, notes);
    if (!output_attach()) {
        message_box(notes + text);
        return code;
    }
    std::fputs(notes.c_str(), stderr);
    int written = outputWritten(std::fputs(text.c_str(), stdout) < 0);
    return written != 0 ? written : code;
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
    if (line.help || line.version || line.listVoices) return showInfo(line);
    // An accidental second start (a double Enter) shows the game already
    // playing instead of starting a second sound stream (and keeps its log).
    if (!first_instance()) return 0;
    log_start();
    openSettings();
    overrideSettings(line);
    screen_windowed(line.windowed);
    return skyrendMain();
}
