// Window, event pump and timing: thin rules over the platform's window and
// clock.
#include "runtime/window.h"

#include "platform/clock.h"
#include "platform/output.h"
#include "platform/window.h"

int display_init() { return plat::display_init(); }

bool first_instance() { return plat::first_instance(); }
void log_start() { plat::log_start(); }
bool output_attach() { return plat::output_attach(); }
void message_box(const std::string& text) { plat::message_box(text); }

// screen_open returns the platform's value unchanged, so both constants must agree for callers
// that test SCREEN_BEHIND.
static_assert(SCREEN_BEHIND == plat::SCREEN_BEHIND);

int screen_open(int width, int height, int depth, const char* title) {
    // A null title reaches the platform as an empty text.
    return plat::screen_open(width, height, depth, title ? title : "");
}

void screen_close() { plat::screen_close(); }

int window_event(int timeout_ms) { return plat::window_event(timeout_ms); }
void screen_windowed(bool on) { plat::screen_windowed(on); }

// A zero or negative delay becomes a sleep of 0 instead of a huge unsigned count.
void delay_ms(int ms) { plat::sleep_ms(ms > 0 ? static_cast<uint32_t>(ms) : 0u); }

void frame_delay_ms(int ms) { plat::frame_sleep(ms > 0 ? static_cast<uint32_t>(ms) : 0u); }

uint32_t elapsed_ms() { return plat::ticks_ms(); }

void wait_next_ms(uint32_t seen) { plat::wait_tick_after(seen); }
