// Control of the headless platform, for skyrend-sim and the tests. The
// headless platform owns a virtual clock starting at 0: it advances by the
// argument of delay_ms, by the wait of window_event (its timeout: no window
// event is ever pending), and by 1 ms at each keyboard snapshot, which
// advances first and then reads the keys. Nothing else moves it. Audio is
// pulled from the mixer in step with the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

constexpr int AUDIO_RATE = 48000;   // the device rate the mixer renders at

// Back to the state of a fresh process: clock 0, no key down, focus on,
// the foreground granted, online, no trace, no capture, no key script, no limit.
void reset();

uint32_t now();                      // the virtual clock, ms
void advance(uint32_t ms);           // move the clock (pulls audio, applies the key script)

// ---- keys ----
void set_key(int code, bool down);   // DirectInput code, takes effect at the next snapshot
void set_focus(bool focused);        // without focus snapshots fail
struct KeyEvent {
    uint32_t time;                   // virtual ms
    int code;                        // DirectInput code
    bool down;
};
// Parse a key script (see skyrend-sim). On error returns false and sets
// `error` to a message naming the line.
bool parse_key_script(const std::string& text, std::vector<KeyEvent>& out, std::string& error);
void set_key_script(const std::vector<KeyEvent>& events);
// A plain decimal number that fits 32 bits; no sign, no blanks (times, counts).
bool parse_number(const std::string& text, uint32_t& out);
// A player program (autoplay): called at every snapshot, after the script,
// with the virtual time; it may change `keys` (0x80 = down). `keys` is the
// platform's table of held keys, which the script also moves: a key the
// source presses stays down until the source (or the script) lifts it. Not
// called while the window lacks the focus.
using KeySource = void (*)(uint32_t now, uint8_t keys[256]);
void set_key_source(KeySource source);

// ---- network ----
void set_offline(bool offline);

// ---- window ----
// The desktop refuses the window the foreground: screen_open says so (the
// keys still follow set_focus).
void set_foreground_refused(bool refused);

// ---- speech ----
// No voice at all: the engine takes every text but reports that nothing can
// speak, as a desktop with no voice and no screen reader does.
void set_voiceless(bool voiceless);

// ---- trace ----
void trace_to_file(const std::string& path);   // "" closes
void trace_to_memory(bool on);                 // keep lines for tests
const std::vector<std::string>& traced();      // lines kept in memory, "T event ..."
void clear_traced();
void trace_flush();

// ---- audio device ----
// Without a device audio_open fails and the platform keeps trying: the
// device is taken at the next millisecond it is present again.
void set_audio_device(bool present);

// ---- audio capture ----
void capture_to_memory(bool on);               // keep the mixed output for tests
const std::vector<float>& captured();          // interleaved stereo at AUDIO_RATE
void clear_captured();
// A recorder takes the output as it is made, one millisecond at a time, as
// 16-bit stereo at AUDIO_RATE, clipped (the simulator's --wav writes it to a
// file; the platform writes no file formats). `finish` is called once: when
// the run ends, also when it is cut short, at reset, or when another
// recorder takes over, so what it writes is whole.
struct Recorder {
    std::function<void(const int16_t* stereo, int frames)> take;
    std::function<void()> finish;
};
void record_output(Recorder recorder);
void finish_recording();                       // finish and drop the recorder
bool recording();                              // a recorder is set: speech renders audio too

// ---- the end ----
// When the clock reaches `ms`, write "T exit 3" and exit with 3 at once.
void set_until(uint32_t ms);
// Safe inside a signal handler: at the clock's next step the run ends as at
// --until, writing "T exit CODE" and leaving with CODE, trace and recording
// whole.
void request_end(int code);

}  // namespace headless
