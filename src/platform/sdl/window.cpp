// The program window on the real desktop: one black borderless full-screen
// window (or, with --windowed, a normal one) that hides the cursor, takes the
// keyboard focus and ignores close requests; the game ends only through its
// own exits (or a signal).
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/sdl/internal.h"
#include "platform/window.h"

namespace {
bool videoUp = false;
bool windowed = false;   // a normal window, for a sighted helper
SDL_Window* window = nullptr;

// Black, drawn through the window surface: no GPU or GL driver needed.
void paint_black() {
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);
}

void handle_window_event(const SDL_WindowEvent& e) {
    if (!window || e.windowID != SDL_GetWindowID(window)) return;
    switch (e.event) {
    // A fresh surface after a resize, and an uncovered window, are black again.
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: paint_black(); break;
    default: break;  // SDL_WINDOWEVENT_CLOSE among them: a close request does nothing
    }
}
}  // namespace

namespace sdl {

void set_hints() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "Skyrend");
    // A black window needs no GPU: the plain framebuffer spares a GL driver
    // and its threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

// SDL_QUIT is ignored like the window's own close request.
void handle_event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) handle_window_event(event.window);
    else if (event.type == SDL_KEYDOWN) key_pressed(event.key);
    else if (event.type == SDL_AUDIODEVICEREMOVED && !event.adevice.iscapture)
        audio_device_removed(event.adevice.which);
}

void drain_events() {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
    SDL_PumpEvents();
    for (SDL_Event e; SDL_PollEvent(&e);) handle_event(e);
    audio_retry();
}

// SDL keeps the focus from the focus events it has pumped.
bool window_has_focus() { return window && SDL_GetKeyboardFocus() == window; }
bool window_is_open() { return window != nullptr; }

}  // namespace sdl

namespace {

// Only drivers that show a window and read its keys count: SDL would
// otherwise fall back to its offscreen driver, where no key ever arrives.
// Wayland is tried only when a compositor is announced (its library prints
// to stderr when none is there).
bool start_video() {
    if (!SDL_getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("WAYLAND_DISPLAY") ? "x11,wayland,kmsdrm" : "x11,kmsdrm");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (driver != "offscreen" && driver != "dummy" && driver != "evdev") return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

}  // namespace

namespace plat {

// Linux desktops start a program again as they are asked; only Windows
// players are promised one game at a time.
bool first_instance() { return true; }

int display_init() {
    sdl::set_hints();
    if (!videoUp) videoUp = start_video();
    if (videoUp && SDL_GetNumVideoDisplays() > 0 && SDL_GetNumDisplayModes(0) > 0) return 1;
    std::fprintf(stderr,
                 "skyrend: no display (no X11 or Wayland session can be reached); without "
                 "its window no key can reach the game, so it stops\n");
    return 0;
}

int screen_open(int width, int height, int, const char* title) {
    if (!videoUp || window) return window ? 1 : 0;
    const Uint32 flags = windowed ? SDL_WINDOW_SHOWN
                                  : SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    SDL_ShowCursor(SDL_DISABLE);
    if (!window) return 0;
    SDL_StopTextInput();  // keys are read as a state; no input method in between
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
    paint_black();
    return 1;
}

void screen_windowed(bool on) { windowed = on; }

void screen_close() {
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    if (videoUp) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    videoUp = false;
}

int window_event(int timeout_ms) {
    if (!SDL_WasInit(SDL_INIT_EVENTS)) {
        if (timeout_ms > 0) sleep_ms(static_cast<uint32_t>(timeout_ms));
        return 0;
    }
    SDL_Event e;
    int got = timeout_ms < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeout_ms);
    if (!got) return 0;
    sdl::handle_event(e);
    return static_cast<int>(e.type);
}

}  // namespace plat
