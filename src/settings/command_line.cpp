// skyrend's options: each one sets a field of the command line record; the
// program decides what to do with them.
#include "settings/command_line.h"

#include <cstdlib>

// The head and the key list are shared by both versions of the usage text below.
#define SKYREND_USAGE_HEAD \
    "usage: skyrend [OPTION]...\n" \
    "An audio-only arcade game: defend the sky by ear.\n" \
    "\n"
#define SKYREND_USAGE_KEYS \
    "  --windowed        open a normal window instead of the full screen\n" \
    "  -h, --help        show this help and exit\n" \
    "  -V, --version     show the version and exit\n" \
    "\n" \
    "Keys in every menu, story and game: F2/F3 speech slower/faster, F4 repeat the\n" \
    "last spoken text, F5/F6 effects volume down/up, F7/F8 speech volume down/up.\n" \
    "In a game: P or Pause pauses and resumes.\n"

#ifdef _WIN32
// Windows has neither speech-dispatcher nor espeak-ng: SAPI's voice, or the
// player's screen reader.
const char* const SKYREND_USAGE =
    SKYREND_USAGE_HEAD
    "  --speech=ENGINE   auto (NVDA or JAWS when one runs, else the SAPI voice),\n"
    "                    screen-reader, sapi or none (this run only)\n"
    "  --rate=WPM        the SAPI voice's rate in words per minute, 80 to 450\n"
    "                    (this run only; a screen reader keeps its own rate)\n"
    "  --list-voices     list the SAPI voices installed and exit\n"
    SKYREND_USAGE_KEYS
    "SAPI speaks with the voice chosen in Control Panel, Speech Recognition,\n"
    "Text to Speech. Settings are kept in %APPDATA%\\skyrend\\settings.conf,\n"
    "and a log of the last runs in %LOCALAPPDATA%\\skyrend.\n";
#else
const char* const SKYREND_USAGE =
    SKYREND_USAGE_HEAD
    "  --speech=ENGINE   auto, speech-dispatcher, built-in, none, or on Windows\n"
    "                    screen-reader or sapi (this run only)\n"
    "  --rate=WPM        speech rate in words per minute, 80 to 450 (this run only)\n"
    "  --voice=NAME      the voice to speak with, e.g. en-us or fr (this run only)\n"
    "  --list-voices     list the voices (the built-in engine's, then those of\n"
    "                    speech-dispatcher when it runs) and exit\n"
    SKYREND_USAGE_KEYS
    "Settings are kept in $XDG_CONFIG_HOME/skyrend/settings.conf\n"
    "(~/.config/skyrend/settings.conf when XDG_CONFIG_HOME is not set).\n";
#endif

namespace {

// At most four digits, with no sign or space, keeps atoi inside int. "0450" is read as 450 and
// then range-checked.
bool isRate(const std::string& v, int& out) {
    if (v.empty() || v.size() > 4 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::atoi(v.c_str());
    return out >= SPEECH_RATE_MIN && out <= SPEECH_RATE_MAX;
}

// One option that takes a value; returns the fault, or "".
std::string takeValue(const std::string& name, const std::string& v, CommandLine& out) {
    // Only the three valued names reach this function, so any name that is neither --speech nor
    // --rate is --voice.
    if (name == "--speech") {
        out.speechGiven = speech_choice_from(v, out.speech);
        return out.speechGiven ? "" : "--speech must be auto, speech-dispatcher, built-in, screen-reader, sapi, browser or none";
    }
    // A rate refused by the range check leaves whatever atoi stored in out.rate, but the whole
    // parse then returns the fault.
    if (name == "--rate") return isRate(v, out.rate) ? "" : "--rate must be a whole number from 80 to 450";
    // An empty voice comes from "--voice=" or an empty next word.
    if (v.empty()) return "--voice needs a voice name";
    out.voiceGiven = true;
    out.voice = v;
    return "";
}

// A switch; false when `word` is none.
bool takeSwitch(const std::string& word, CommandLine& out) {
    if (word == "--help" || word == "-h") out.help = true;
    else if (word == "--version" || word == "-V") out.version = true;
    else if (word == "--list-voices") out.listVoices = true;
    else if (word == "--windowed") out.windowed = true;
    else return false;
    return true;
}

}  // namespace

// Words are read in order and the first fault ends the parse. A later option overrides an earlier
// one, so "--rate=100 --rate=200" leaves 200.
std::string parse_command_line(const std::vector<std::string>& args, CommandLine& out) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // The "--" marker ends the options. Nothing may follow it, so any word after it is
        // reported, and a bare trailing "--" is accepted.
        if (word == "--") return i + 1 < args.size() ? "unexpected argument \"" + args[i + 1] + "\"" : "";
        if (takeSwitch(word, out)) continue;
        size_t eq = word.find('=');
        // With no '=', find gives npos and the whole word is the name.
        std::string name = word.substr(0, eq);
        // A switch given a value, such as "--windowed=1", lands here and is reported as an unknown
        // option. A word with no leading '-' is a stray argument.
        if (name != "--speech" && name != "--rate" && name != "--voice")
            return word.rfind("-", 0) == 0 ? "unknown option \"" + word + "\""
                                           : "unexpected argument \"" + word + "\"";
        if (eq == std::string::npos && i + 1 >= args.size()) return name + " needs a value";
        // The separate-word form consumes the next word, even one starting with '-', so "--voice
        // --help" sets the voice to "--help". "--rate=" gives an empty value, which isRate
        // refuses.
        std::string value = eq == std::string::npos ? args[++i] : word.substr(eq + 1);
        if (std::string fault = takeValue(name, value, out); !fault.empty()) return fault;
    }
    return "";
}
