// The page is the game's window: it is there from the start, black, with the
// title, and its events are handled by the browser's own listeners while the
// game sleeps. A window message wait is just that wait.
#include "platform/clock.h"
#include "platform/web/internal.h"
#include "platform/window.h"

namespace plat {

int display_init() { return 1; }
// Each tab plays on its own: the browser has no desktop to bring one forward.
bool first_instance() { return true; }
int screen_open(int, int, int, const char*) { return 1; }
void screen_windowed(bool) {}
void screen_close() {}

int window_event(int timeout_ms) {
    if (timeout_ms > 0) sleep_ms(static_cast<uint32_t>(timeout_ms));
    return 0;
}

}  // namespace plat
