// One game at a time on a desktop. A named mutex marks the running copy and
// stays with it until its process ends (Windows lets it go even after a
// crash, so a stale one never locks the player out). A second start, such as
// an accidental double Enter in Explorer, brings the first copy's window to
// the front instead of playing a second sound stream under a second window.
#include <cstdio>

#include "platform/win32/internal.h"
#include "platform/window.h"

namespace {

const wchar_t* const MUTEX_NAME = L"Local\\Skyrend.OneGame";
// The first copy opens its window as it starts, but a start can be slow (its
// settings, a busy disk): it may not be there yet when a double start comes.
constexpr int WINDOW_WAIT_STEPS = 50;
constexpr DWORD WINDOW_WAIT_STEP_MS = 100;

// This copy was just started by the player, so Windows lets it hand its
// right to the foreground on to the running copy, which then takes it.
void bring_to_front(HWND other) {
    DWORD owner = 0;
    GetWindowThreadProcessId(other, &owner);
    AllowSetForegroundWindow(owner);
    PostMessageW(other, win32::show_yourself_message(), 0, 0);
}

}  // namespace

namespace win32 {

UINT show_yourself_message() {
    static const UINT message = RegisterWindowMessageW(L"Skyrend.ShowTheRunningGame");
    return message;
}

}  // namespace win32

namespace plat {

bool first_instance() {
    static HANDLE held = nullptr;  // kept for the whole run
    if (held) return true;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, MUTEX_NAME);
    if (!mutex) return true;  // no way to tell: better two games than none
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        held = mutex;
        return true;
    }
    CloseHandle(mutex);
    std::fprintf(stderr, "skyrend: the game already runs; its window is brought to the front\n");
    for (int step = 0; step < WINDOW_WAIT_STEPS; ++step) {
        // By its title too: the key probe of the tests has the same class.
        if (HWND other = FindWindowW(win32::WINDOW_CLASS, L"Skyrend")) {
            bring_to_front(other);
            break;
        }
        Sleep(WINDOW_WAIT_STEP_MS);
    }
    return false;
}

}  // namespace plat
