// The player's own settings: which engine speaks and how, the volumes of
// effects and speech, and when the game pauses. Kept in a plain `key = value`
// file a person can edit, read once at start-up and written (atomically)
// only when the player changes something.
#pragma once

#include <functional>
#include <string>

enum class SpeechChoice { Auto, SpeechDispatcher, BuiltIn, None };

constexpr int SPEECH_RATE_MIN = 80;       // words per minute
constexpr int SPEECH_RATE_MAX = 450;
constexpr int SPEECH_RATE_DEFAULT = 175;  // the built-in voice's own rate

struct Settings {
    SpeechChoice speech = SpeechChoice::Auto;  // which engine speaks
    int speechRate = SPEECH_RATE_DEFAULT;      // words per minute, SPEECH_RATE_MIN..MAX
    std::string voice;                         // engine voice name; "" is the engine's default
    int speechVolume = 100;                    // percent, 0..100
    int effectsVolume = 100;                   // percent, 0..100: every sound but speech
    bool ducking = true;                       // the game sounds lower while speech sounds
    bool pauseOnFocusLoss = true;              // a game pauses when the window loses the keys
};

bool operator==(const Settings& a, const Settings& b);

const char* speech_choice_name(SpeechChoice choice);
bool speech_choice_from(const std::string& name, SpeechChoice& out);

// The file's text, and back. Parsing stops at the first bad line: `badLine`
// (1-based) and `why` say which and why; `out` is then untouched.
std::string settings_text(const Settings& s);
bool settings_parse(const std::string& text, Settings& out, int& badLine, std::string& why);

// $XDG_CONFIG_HOME/skyrend/settings.conf, else ~/.config/skyrend/settings.conf
// ("" when neither variable is set).
std::string settings_default_path();

// Reads `path`. A missing file gives the defaults quietly; an unreadable or
// malformed one gives the defaults, one stderr line naming the bad line, and
// is moved aside to `path`.bad so the next save cannot overwrite it.
Settings settings_read(const std::string& path);
// Writes through a temporary file that is synced and then renamed over
// `path`: the old file or the new one, never half of either. False (and one
// stderr line) when it could not be written.
bool settings_write(const std::string& path, const Settings& s);

// ---- the settings of this run ----
// Opens the store at `path` ("" keeps everything in memory: nothing is read
// or written, as in the simulator and the tests).
void settings_open(const std::string& path);
// What the run uses: the file's settings with the command line's on top.
const Settings& settings();
// For the command line: changes this run only; the file keeps its value.
void settings_override(const std::function<void(Settings&)>& change);
// For the player's keys: changes this run and the file, and writes the file.
void settings_change(const std::function<void(Settings&)>& change);
