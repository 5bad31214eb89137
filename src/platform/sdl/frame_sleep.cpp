// A frame's sleep on the desktop: SDL's events are waited for until the
// frame's deadline, and a key pressed or let go ends the wait, so the pass
// that reads it runs now rather than up to a frame later; a release owed to
// the next pass skips the wait. Held keys repeating change nothing and do
// not wake it. Other events go to their parts as the pump would hand them.
#include "platform/clock.h"
#include "platform/frame_pace.h"
#include "platform/sdl/internal.h"

namespace {

constexpr int64_t NS_PER_MS = plat::FramePace::NS_PER_MS;

plat::FramePace pace;

bool key_changed(const SDL_Event& e) {
    return e.type == SDL_KEYUP || (e.type == SDL_KEYDOWN && !e.key.repeat);
}

// Waits for events until the deadline's last millisecond; true when a key
// changed first.
bool wait_for_key(int64_t deadline) {
    for (int64_t left; (left = deadline - sdl::monotonic_ns()) >= NS_PER_MS;) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, static_cast<int>(left / NS_PER_MS))) continue;
        sdl::handle_event(e);
        if (key_changed(e)) return true;
    }
    return false;
}

}  // namespace

namespace plat {

void frame_sleep(uint32_t ms) {
    const int64_t deadline = pace.begin(sdl::monotonic_ns(), ms);
    if (sdl::release_owed()) {
        pace.cut_short(sdl::monotonic_ns(), deadline);
        return;
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) && sdl::window_is_open() && wait_for_key(deadline)) {
        pace.cut_short(sdl::monotonic_ns(), deadline);
        return;
    }
    sdl::sleep_until_ns(deadline);
}

}  // namespace plat
