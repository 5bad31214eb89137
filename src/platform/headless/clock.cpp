// The virtual clock and the calls that move it. Each millisecond the clock
// moves applies the key script, renders one millisecond of audio and checks
// the run's limit, so keys, sound and the end stay in step with game time.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/headless/internal.h"
#include "platform/network.h"
#include "platform/trace.h"
#include "platform/window.h"

namespace {
std::atomic<uint32_t> clockMs{0};
bool limited = false;
uint32_t limitMs = 0;
bool online = true;
bool foregroundRefused = false;
// Set from a signal handler; 0 while nobody asked the run to end.
volatile std::sig_atomic_t endCode = 0;

// The run is over: leave at once with `code`, keeping the trace and the
// recording whole. _Exit skips static destructors, which could wait on
// threads still speaking.
[[noreturn]] void end_run(int code = 3) {
    plat::trace("exit " + std::to_string(code));
    headless::trace_flush();
    headless::detail::close_trace();
    headless::finish_recording();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
}  // namespace

namespace headless {

void reset() {
    finish_recording();
    detail::reset_trace();
    detail::reset_audio_capture();
    detail::reset_keys();
    clockMs = 0;
    limited = false;
    limitMs = 0;
    online = true;
    foregroundRefused = false;
    set_voiceless(false);
    endCode = 0;
}

uint32_t now() { return clockMs.load(); }

void advance(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
        uint32_t t = clockMs.load() + 1;
        clockMs = t;
        detail::apply_script_until(t);
        detail::pull_audio_ms();
        if (limited && t >= limitMs) end_run();
        if (endCode != 0) end_run(endCode);
    }
}

void request_end(int code) { endCode = code; }

void set_until(uint32_t ms) {
    limited = true;
    limitMs = ms;
    if (clockMs.load() >= ms) end_run();
}

void set_offline(bool offline) { online = !offline; }
void set_foreground_refused(bool refused) { foregroundRefused = refused; }

}  // namespace headless

namespace plat {

uint32_t ticks_ms() { return headless::now(); }
void sleep_ms(uint32_t ms) { headless::advance(ms); }
void frame_sleep(uint32_t ms) { headless::advance(ms); }
// A poll's keyboard_examine has already moved the clock on, so this
// usually waits for nothing; when nothing moved it, one millisecond passes.
void wait_tick_after(uint32_t seen) {
    if (headless::now() == seen) headless::advance(1);
}
// Any fixed number will do: the automatic seed then depends on the clock only.
uint32_t thread_id() { return 1; }

int display_init() { return 1; }
// Simulations run side by side.
bool first_instance() { return true; }
int screen_open(int, int, int, const char*) { return foregroundRefused ? SCREEN_BEHIND : 1; }
void screen_windowed(bool) {}
void screen_close() {}

// No window message is ever pending: the call waits out its timeout. A wait
// without limit (-1) would never end here, so it returns at once.
int window_event(int timeout_ms) {
    if (timeout_ms > 0) headless::advance(static_cast<uint32_t>(timeout_ms));
    return 0;
}

int network_available() { return online ? 1 : 0; }

}  // namespace plat
