// The player's own settings: which engine speaks and how, the volumes of
// effects and speech, and when the game pauses. Kept in a plain `key = value`
// file a person can edit, read once at start-up and written (atomically)
// only when the player changes something.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "settings/key_bindings.h"

// ScreenReader and Sapi are Windows engines (NVDA or JAWS, and SAPI 5); a
// platform without them takes its own choice for them.
enum class SpeechChoice { Auto, SpeechDispatcher, BuiltIn, None, ScreenReader, Sapi, Browser };

constexpr int SPEECH_RATE_MIN = 80;       // words per minute
constexpr int SPEECH_RATE_MAX = 450;
constexpr int SPEECH_RATE_DEFAULT = 175;  // the built-in voice's own rate
// Below this the player may no longer hear the announcements that would lead
// them back up: speech volume never goes lower, whatever the file says.
constexpr int SPEECH_VOLUME_MIN = 10;     // percent
// A settings file is a dozen short lines; anything far larger is not one, and
// reading it whole could exhaust memory.
constexpr size_t SETTINGS_FILE_MAX = 64 * 1024;  // bytes

struct Settings {
    SpeechChoice speech = SpeechChoice::Auto;  // which engine speaks
    int speechRate = SPEECH_RATE_DEFAULT;      // words per minute, SPEECH_RATE_MIN..MAX
    std::string voice;                         // engine voice name; "" is the engine's default
    int speechVolume = 100;                    // percent, SPEECH_VOLUME_MIN..100
    int effectsVolume = 100;                   // percent, 0..100: every sound but speech
    bool ducking = true;                       // the game sounds lower while speech sounds
    bool pauseOnFocusLoss = true;              // a game pauses when the window loses the keys
    KeyBindings keys;                          // the key of each action of a game and the menus
};

bool operator==(const Settings& a, const Settings& b);

const char* speech_choice_name(SpeechChoice choice);
bool speech_choice_from(const std::string& name, SpeechChoice& out);

// Every setting as the file spells it, `key` and `value`, in the file's order.
using SettingsLines = std::vector<std::pair<std::string, std::string>>;
SettingsLines settings_lines(const Settings& s);

// The file's text, and back. Parsing stops at the first bad line: `badLine`
// (1-based) and `why` say which and why; `out` is then untouched. A UTF-8
// byte-order mark may start the text, and a `#` after a blank starts a comment.
// A refused key binding is no bad line: it adds a line to `keyNotes` (see
// bindings_parse). The text holds only the keys that differ from the game's own.
std::string settings_text(const Settings& s);
bool settings_parse(const std::string& text, Settings& out, int& badLine, std::string& why,
                    std::vector<std::string>* keyNotes = nullptr);
// Raises what is below its floor; returns one plain sentence saying so ("" when
// nothing was).
std::string settings_raise_to_floors(Settings& s);
// `text` with every line of `key` given `value` (its indent and trailing
// comment kept), or with `key = value` appended when no line has the key.
// Every other line stays byte for byte.
std::string settings_text_with(const std::string& text, const std::string& key, const std::string& value);

// $XDG_CONFIG_HOME/skyrend/settings.conf, else ~/.config/skyrend/settings.conf
// ("" when neither variable is set).
std::string settings_default_path();

// Reads `path` without blocking (a FIFO is refused, not waited on). A missing
// file gives the defaults quietly; an unreadable, oversized or malformed one
// gives the defaults, one stderr line naming the bad line, and is moved aside
// to `path`.bad so the next save cannot overwrite it.
Settings settings_read(const std::string& path);
// Writes through a temporary file that is synced and then renamed over
// `path`: the old file or the new one, never half of either. False (and one
// stderr line) when it could not be written.
bool settings_write(const std::string& path, const Settings& s);

// Reads the file at `path` again and puts `lines` in it (settings_text_with),
// so what another game or a hand edit wrote meanwhile is kept; a missing file
// is written whole, this run's settings from the file with `lines` on top. A
// symbolic link is written through. False (and one stderr line) when it could
// not be saved.
bool settings_save_lines(const std::string& path, const SettingsLines& lines);

// ---- the settings of this run ----
// Opens the store at `path` ("" keeps everything in memory: nothing is read
// or written, as in the simulator and the tests).
void settings_open(const std::string& path);
// Opens an in-memory store for a run that wanted a file but has no folder to
// keep it in: settings_change then answers NoFolder, so the player can be told.
void settings_open_nowhere();
// What the run uses: the file's settings with the command line's on top.
const Settings& settings();
// For the command line: changes this run only; the file keeps its value.
void settings_override(const std::function<void(Settings&)>& change);
// For the player's keys: changes this run and writes the settings that changed
// to the file. Says whether the change will outlast the run.
enum class SettingsSave { Kept, Failed, NoFolder };
SettingsSave settings_change(const std::function<void(Settings&)>& change);
