// skyrend-sim: the whole program, start-up to quit, on the headless platform:
// the same game and services on a virtual clock, keys from a script or the
// built-in player, the trace and the mixed output written to files.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/headless/headless.h"
#include "platform/trace.h"
#include "runtime/paths.h"
#include "runtime/random.h"
#include "settings/settings.h"
#include "sim.h"

namespace {

// Printed to stderr after each refusal, and ahead of HELP for --help.
const char* USAGE =
    "usage: skyrend-sim [--data DIR] [--seed N] [--keys FILE] [--trace FILE] [--frames] [--ships]\n"
    "                   [--autoplay] [--games N] [--offline] [--wav FILE] [--until MS]\n"
    "                   [--stems PREFIX] [--settings FILE]\n";

const char* HELP =
    "Runs the whole of skyrend headless, on a virtual clock.\n"
    "\n"
    "  --data DIR     the game data folder\n"
    "  --seed N       seed the random generator\n"
    "  --keys FILE    a key script: \"T down|up KEY\" or \"T tap KEY [HOLD]\" per line\n"
    "  --trace FILE   write the trace of every service call\n"
    "  --frames       trace a line per frame\n"
    "  --ships        trace a line per ship slot after each frame line\n"
    "  --autoplay     let the built-in player play\n"
    "  --games N      games the built-in player plays (default 1)\n"
    "  --offline      the network start-up fails\n"
    "  --wav FILE     write the mixed output, speech included\n"
    "  --until MS     end with code 3 when the virtual clock reaches MS (default 3600000)\n"
    "  --stems PREFIX also write the game and speech buses to PREFIX-game.wav and PREFIX-speech.wav\n"
    "  --settings FILE start from the settings in FILE (the player's keys included);\n"
    "                 the file is only read. A bad line ends the run with code 2; a\n"
    "                 refused key binding keeps that action's own key, with one line\n"
    "  --help         show this help and exit\n"
    "The player's settings file is not read: without --settings every run starts\n"
    "from the defaults.\n";

// An empty string means that option was not given. until counts virtual milliseconds, so the
// default of 3600000 is one hour.
struct Options {
    std::string data, keys, trace, wav, stems, settings;
    bool help = false, seeded = false, frames = false, ships = false, autoplay = false, offline = false;
    uint32_t seed = 0;
    uint32_t games = 1;
    uint32_t until = 3600000;
};

// Any fault in the command line or in preparing the run ends with code 2.
int refuse(const std::string& message) {
    std::fprintf(stderr, "skyrend-sim: %s\n%s", message.c_str(), USAGE);
    return 2;
}

// One option's value; returns the fault, or "" when all is well.
std::string take_value(const std::string& a, const std::string& v, Options& o) {
    // Picks the text field that matches the option; null means the option takes a number.
    std::string* text = a == "--data" ? &o.data : a == "--keys" ? &o.keys
                      : a == "--trace" ? &o.trace : a == "--wav" ? &o.wav
                      : a == "--stems" ? &o.stems : a == "--settings" ? &o.settings : nullptr;
    if (text) {
        if (v.empty()) return "option " + a + " needs a non-empty value";
        *text = v;
        return "";
    }
    // Only names in withValue get here, so an option that is neither text nor --seed nor --games
    // must be --until.
    uint32_t* number = a == "--seed" ? &o.seed : a == "--games" ? &o.games : &o.until;
    // "--games 0" is refused with "option --games needs a positive whole number, not \"0\"".
    if (!headless::parse_number(v, *number) || (a == "--games" && o.games == 0))
        return "option " + a + " needs a " + (a == "--games" ? "positive " : "") +
               "whole number, not \"" + v + "\"";
    // 0 is a valid seed, so the flag, not the value, records that --seed was given.
    if (a == "--seed") o.seeded = true;
    return "";
}

// Fills `o` from the command line; returns the fault, or "" when all is well.
std::string parse_options(int argc, char** argv, Options& o) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::vector<std::string> withValue = {"--data",  "--keys",  "--trace", "--wav", "--stems",
                                                "--settings", "--seed", "--games", "--until"};
    // Arguments are read left to right and the first fault stops the parse; a repeated option
    // takes its last value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help") o.help = true;
        else if (a == "--frames") o.frames = true;
        else if (a == "--ships") o.ships = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--offline") o.offline = true;
        else if (std::find(withValue.begin(), withValue.end(), a) == withValue.end())
            return "unknown option \"" + a + "\"";
        else if (i + 1 >= args.size()) return "option " + a + " needs a value";
        else if (std::string fault = take_value(a, args[++i], o); !fault.empty()) return fault;
    }
    return "";
}

// The whole script is read first; the events are installed only when all of it parses, and a parse
// error is reported with the path in front of it.
std::string load_keys(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the key script \"" + path + "\"";
    std::stringstream text;
    text << in.rdbuf();
    std::vector<headless::KeyEvent> events;
    std::string error;
    if (!headless::parse_key_script(text.str(), events, error)) return path + ": " + error;
    headless::set_key_script(events);
    return "";
}

// The run's settings from `path`, which is never written nor moved aside.
std::string load_settings(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the settings file \"" + path + "\"";
    std::stringstream text;
    text << in.rdbuf();
    // The file is parsed into a local Settings, so a bad line leaves the live settings untouched.
    // Each note is a refused binding and gets one line; the live settings are replaced only after
    // a good parse.
    Settings s;
    int badLine = 0;
    std::string why;
    std::vector<std::string> notes;
    if (!settings_parse(text.str(), s, badLine, why, &notes))
        return path + " line " + std::to_string(badLine) + ": " + why;
    for (const std::string& note : notes) std::fprintf(stderr, "skyrend-sim: %s %s\n", path.c_str(), note.c_str());
    settings_override([&s](Settings& live) { live = s; });
    return "";
}

// Puts the platform in the shape the options ask for; returns the fault.
std::string prepare(const Options& o) {
    // Passing ec makes is_directory report errors instead of throwing; any error counts as no
    // folder.
    std::error_code ec;
    if (!o.data.empty() && !std::filesystem::is_directory(o.data, ec))
        return "no data folder \"" + o.data + "\"";
    // The steps run in this order: keys, settings, trace, WAV, stems. The first one that fails
    // ends the preparation.
    if (!o.keys.empty()) {
        std::string fault = load_keys(o.keys);
        if (!fault.empty()) return fault;
    }
    if (!o.settings.empty()) {
        std::string fault = load_settings(o.settings);
        if (!fault.empty()) return fault;
    }
    if (!o.trace.empty()) {
        headless::trace_to_file(o.trace);
        // Whether the trace file opened is read back from plat::tracing().
        if (!plat::tracing()) return "cannot write the trace \"" + o.trace + "\"";
    }
    if (!o.wav.empty() && !recordWav(o.wav))
        return "cannot write the WAV file \"" + o.wav + "\"";
    // The message names the game stem, whichever of the two files failed.
    if (!o.stems.empty() && !openStems(o.stems))
        return "cannot write the stems \"" + o.stems + "-game.wav\"";
    headless::set_offline(o.offline);
    return "";
}

// Killed by SIGINT or SIGTERM, the run still leaves a whole trace and WAV:
// it ends at the clock's next step with the shell's code for the signal.
// A second signal ends it at once, should the game thread be stuck.
void on_signal(int sig) {
    // A handler may only write a volatile sig_atomic_t, so the first signal is remembered here.
    static volatile std::sig_atomic_t seen = 0;
    // A second signal exits at once, without flushing the trace or the WAV. SIGINT (2) gives 130.
    if (seen) std::_Exit(128 + sig);
    seen = 1;
    headless::request_end(128 + sig);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    std::string fault = parse_options(argc, argv, o);
    // --help is honoured only when the whole command line parsed, so "--help --bogus" is still
    // refused.
    if (fault.empty() && o.help) {
        std::printf("%s\n%s", USAGE, HELP);
        return 0;
    }
    if (fault.empty()) fault = prepare(o);
    if (!fault.empty()) return refuse(fault);
    // Without --seed, the generator keeps its own starting state.
    if (o.seeded) random_seed(o.seed);
    if (!o.data.empty()) set_data_root(o.data);
    installFrameTrace(o.frames, o.ships);
    if (o.autoplay) installAutoplay(static_cast<int>(o.games));
    headless::set_until(o.until);
    // The handlers are installed only once everything else is in place, just before the game runs.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    // The game's own return value becomes the exit code: per HELP, 3 when --until is reached, and
    // 128 plus the signal number when a signal asked the run to end.
    int code = skyrendMain();
    // The exit line is traced before the flush, so the trace ends with it. The recording and the
    // stems are closed only after the game has returned, so their files cover all of its audio.
    plat::trace("exit " + std::to_string(code));
    headless::trace_flush();
    headless::trace_to_file("");
    headless::finish_recording();
    closeStems();
    return code;
}
