// The narrow interface that the runtime services stand on. Exactly one
// implementation is linked into a program: platform/sdl (the real desktop) or
// platform/headless (virtual clock, scripted keys, captured audio, trace).
// Nothing above this file knows which one it got.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// ---- clock -----------------------------------------------------------------
uint32_t ticks_ms();           // free-running millisecond clock, wraps at 2^32
void sleep_ms(uint32_t ms);    // sleep with 1 ms accuracy (headless: advance the virtual clock)
// A frame's sleep of `ms`: on the desktop a key pressed or let go meanwhile
// ends it at once, and what it did not sleep is slept at the next frame, so
// keys are acted on without waiting for the frame while the pace is kept
// (headless: exactly sleep_ms, so the virtual time stays as scripted).
void frame_sleep(uint32_t ms);
// Returns once ticks_ms() differs from `seen`: at most 1 ms of idle waiting,
// for a poll that must answer within a millisecond yet cost no CPU.
void wait_tick_after(uint32_t seen);
uint32_t thread_id();          // the calling thread's id, for the generator's automatic seed

// ---- window ----------------------------------------------------------------
int display_init();            // 1 when a display can be had, else 0
// 1 when the window is open and has the keyboard; SCREEN_BEHIND when it is
// open but the desktop refused it the foreground (the keys go elsewhere until
// the player switches to it); 0 without a window.
constexpr int SCREEN_BEHIND = 2;
int screen_open(int width, int height, int depth, const char* title);
void screen_windowed(bool on);  // before screen_open: a normal window instead of full screen
void screen_close();           // close the screen, show the cursor again
int window_event(int timeout_ms);  // take and handle at most one window event
// False when another copy of the game already runs on this desktop: it has
// been brought to the front, and this one should end before it makes a sound.
// Platforms with no such rule answer true.
bool first_instance();

// ---- keyboard --------------------------------------------------------------
int keyboard_open();           // 1 when a keyboard can be read
// Fill keys[256] in the DirectInput numbering (0x80 = down). Returns 0 without
// touching keys while the program window lacks the keyboard focus.
int keyboard_snapshot(uint8_t keys[256]);
void keyboard_close();

// ---- audio device ----------------------------------------------------------
// The callback fills `frames` interleaved stereo float frames. It runs on the
// device's thread (real) or on the game thread in step with the virtual clock
// (headless). It must not block. With `out` == nullptr no sound is wanted:
// `frames` of time passed unheard (no device, or one that stalled) and the
// callee moves on by that much, so nothing stale plays when sound is back.
using AudioCallback = void (*)(void* user, float* out, int frames);
// Opens the default output at `rate` Hz stereo float with a buffer of about
// `frames` frames. Returns 1 when a device is open, 0 when none can be had
// now: the platform then keeps trying (about once a second) and calls back
// once one comes, as it does when the device is lost mid-run, until
// audio_close. Prints nothing: the caller reports.
int audio_open(int rate, int frames, AudioCallback callback, void* user);
int audio_buffer_frames();     // the buffer size the device really uses (0 when closed)
void audio_close();

// ---- files -----------------------------------------------------------------
std::string executable_dir();  // the folder of the running program ("" when unknown)
// The folder where this system keeps a user's settings for the game, in UTF-8:
// $XDG_CONFIG_HOME/skyrend or ~/.config/skyrend on Linux, the roaming
// application data folder's skyrend on Windows ("" when there is none).
std::string settings_dir();
// Opens a data file for reading without ever blocking (a FIFO or a device in
// the data tree must not hang the game) and only when it is a regular file.
// On failure returns nullptr and says why in a few plain words ("missing",
// "a folder", "unreadable", "a symlink loop", "not a regular file").
std::FILE* open_regular_file(const std::string& path, std::string& whyNot);
// Puts `bytes` in place of the file at `path` all at once: a crash or a full
// disk leaves the old file or the new one, never a mixture. On failure the
// old file is untouched and `why` says what went wrong. The bytes go first to
// a temporary file beside it, `path`.tmp-PROCESS-COUNT, a name of each save's
// own; a process killed in mid-save leaves that file behind.
bool replace_file(const std::string& path, const std::string& bytes, std::string& why);

// ---- the program's own output -------------------------------------------
// Starts this run's log. A Windows program started from Explorer has nowhere
// to show stderr, so every line it writes there is also kept in a log of the
// last runs (%LOCALAPPDATA%\skyrend); elsewhere stderr is enough.
void log_start();
// Makes stdout lead somewhere before the program's text (help, version, the
// voice list) is written: true when it does. A Windows window program
// started from a console attaches to it; one started from Explorer has none.
bool output_attach();
// Shows the program's text where there is no console: a message box.
void message_box(const std::string& text);

// ---- network ---------------------------------------------------------------
int network_available();       // 1: the socket layer is there (headless --offline: 0)

// ---- speech engine ---------------------------------------------------------
// Where an engine that synthesises inside the process hands its 16-bit PCM.
// The layer above supplies it (a stream voice of its mixer), so an engine
// never sees the sound service. Every call may come from any thread.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    virtual bool open(int rate, int channels) = 0;  // once, before the first write
    // Frames taken (fewer when full: try again soon); below 0 the sink is gone.
    virtual int write(const int16_t* samples, int frames) = 0;
    virtual int pending() = 0;   // frames taken but not yet played
    virtual void flush() = 0;    // drop everything not yet played
    virtual void close() = 0;
    // An engine whose audio does not pass through the sink (a speech daemon
    // playing it itself) says when its speech begins and ends, so the layer
    // above can treat it as speech all the same (e.g. duck the game under it).
    virtual void sounding(bool on) { (void)on; }
};

// An engine speaks UTF-8 plain text asynchronously, queued; stop silences the
// current text and drops the queue at once. Neither call may block the game.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    virtual int speak(const std::string& utf8) = 0;
    virtual int stop() = 0;
    virtual const char* name() const = 0;
    // The player's choices, taken from the next text on. Each returns 1 when
    // the engine applies it itself; 0 leaves it to the layer above (an engine
    // whose PCM passes through the sink is made louder or softer there).
    virtual int set_rate(int wordsPerMinute) { (void)wordsPerMinute; return 0; }
    virtual int set_voice(const std::string& name) { (void)name; return 0; }
    virtual int set_volume(int percent) { (void)percent; return 0; }
    // True once after the engine refused a voice name it does not list (it
    // then speaks with its default voice and has said why on stderr). Never
    // give a name to an engine's library before checking it: espeak-ng and a
    // daemon's module crash on names they do not know.
    virtual bool voice_refused() { return false; }
    // A screen reader speaks at the rate its user gave it, which no game may
    // change: the player's rate keys then have nothing to change in it.
    virtual bool keeps_own_rate() const { return false; }
    // True while nothing can speak (no voice, and no screen reader yet).
    virtual bool silent() const { return false; }
    // What the player hears while the game has not moved them yet: a daemon
    // set up for a screen reader keeps its user's rate (words per minute) and
    // volume (percent) until then, and the player's keys step from those.
    // 0 when the rate in force is the one the game gave, or is unknown; -1
    // likewise for the volume.
    virtual int rate_in_force() { return 0; }
    virtual int volume_in_force() { return -1; }
};
// The best engine this platform has, or nullptr when none can speak. An
// engine that synthesises in the process writes into `sink`, which outlives it.
std::unique_ptr<SpeechEngine> speech_engine_open(PcmSink& sink);
// Why the last speech_engine_open() found none, in a few plain words.
std::string speech_engine_failure();
// The player's engine choice for the next speech_engine_open(): "auto" (the
// desktop's when its daemon runs, else the built-in one), "speech-dispatcher",
// "built-in" ("none" is handled above the platform, which is never asked to
// open an engine then). A platform with one engine only may ignore it.
void speech_engine_prefer(const std::string& choice);
// The voices the built-in engine offers, one "name  language" line each.
std::vector<std::string> speech_voices();
// The voices of the desktop's speech daemon when one runs, in the same form;
// empty when none runs (one is never started), and with `why` when it did
// not answer in time.
std::vector<std::string> speech_daemon_voices(std::string& why);

// ---- trace -----------------------------------------------------------------
// The headless platform writes "T event" lines (T = virtual ms); the real
// platform writes nothing. Callers test tracing() before building a line.
bool tracing();
void trace(const std::string& event);

}  // namespace plat
