// Clock and sleeps of the web platform. A sleep gives the thread back to the
// browser: the long part as one timer, the last millisecond as a run of
// message round trips, because the browser holds nested timers to at least
// 4 ms, and the frame loop's 1 ms wait for a window message would otherwise
// make every frame 3 ms longer and the game slower than on the desktop.
#include <emscripten.h>

#include "platform/clock.h"
#include "platform/frame_pace.h"
#include "platform/network.h"
#include "platform/trace.h"
#include "platform/web/internal.h"

namespace {

EM_ASYNC_JS(int, js_wait_until, (double deadline, int keyEnds), {
    return await Module.skyrendWaitUntil(deadline, keyEnds !== 0);
});

constexpr double NS_PER_MS = 1e6;
plat::FramePace pace;

}  // namespace

namespace web {

double now_ms() { return emscripten_get_now(); }

bool wait_until(double deadline, bool keyEnds) { return js_wait_until(deadline, keyEnds ? 1 : 0) != 0; }

}  // namespace web

namespace plat {

uint32_t ticks_ms() { return static_cast<uint32_t>(static_cast<int64_t>(web::now_ms())); }

void sleep_ms(uint32_t ms) { web::wait_until(web::now_ms() + ms, false); }

void frame_sleep(uint32_t ms) {
    const auto now = [] { return static_cast<int64_t>(web::now_ms() * NS_PER_MS); };
    const int64_t deadline = pace.begin(now(), ms);
    if (web::release_owed()) {
        pace.cut_short(now(), deadline);
        return;
    }
    if (web::wait_until(static_cast<double>(deadline) / NS_PER_MS, true)) pace.cut_short(now(), deadline);
}

void wait_tick_after(uint32_t seen) {
    while (ticks_ms() == seen) web::wait_until(static_cast<double>(seen) + 1.0, false);
}

// One thread: the generator's automatic seed takes its variety from the clock.
uint32_t thread_id() { return 1; }

// A page that loaded came over the network, which is there.
int network_available() { return 1; }

bool tracing() { return false; }
void trace(const std::string&) {}

}  // namespace plat
