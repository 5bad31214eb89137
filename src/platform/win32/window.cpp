// The program window on Windows: one black borderless window covering the
// monitor, which hides the cursor, takes the keyboard focus and ignores close
// requests (Alt+F4 included); the game ends only through its own exits.
#include <cstdio>

#include "platform/clock.h"
#include "platform/win32/internal.h"
#include "platform/window.h"

namespace {

HWND window = nullptr;
bool shown = false;
bool windowed = false;  // a normal window instead of full screen

// Windows queues AltGr's two messages together, so the right Alt is already
// there when its fake Control is handled.
bool altgr_control(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (wParam != VK_CONTROL) return false;
    MSG next;
    if (!PeekMessageW(&next, hwnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) return false;
    MSG message{};
    message.message = msg;
    message.wParam = wParam;
    message.lParam = lParam;
    message.time = static_cast<DWORD>(GetMessageTime());
    return win32::is_altgr_control(message, next);
}

// Windows grants the foreground only to the program the player is using or
// has just started; otherwise it flashes the taskbar button and the keys go
// on reaching the other window.
bool take_foreground() {
    SetForegroundWindow(window);
    SetFocus(window);
    return GetForegroundWindow() == window;
}

// A second start of the game asked for this one: the player wants it.
void come_to_front(HWND hwnd) {
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == win32::show_yourself_message()) {
        come_to_front(hwnd);
        return 0;
    }
    switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
        if (!altgr_control(hwnd, msg, wParam, lParam)) win32::key_message(msg, wParam, lParam);
        // F10 and Alt would open the (absent) window menu and swallow keys.
        return 0;
    case WM_KILLFOCUS: win32::keys_lost(); break;
    case WM_CLOSE: return 0;  // a close request does nothing
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool register_class() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = win32::WINDOW_CLASS;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Made hidden at start-up, so a missing desktop is known before the game
// opens anything else; shown by screen_open.
HWND create_window() {
    if (!register_class()) return nullptr;
    return CreateWindowExW(WS_EX_APPWINDOW, win32::WINDOW_CLASS, L"Skyrend", WS_POPUP, 0, 0, 1, 1,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The whole monitor the window is on (the primary one at first).
RECT monitor_rect() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcMonitor;
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void title(const char* text) {
    if (!text) return;
    wchar_t wide[256];
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256) > 0) SetWindowTextW(window, wide);
}

}  // namespace

namespace win32 {

void drain_messages() {
    for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
}

bool window_has_focus() { return window && shown && GetFocus() == window; }
bool window_is_open() { return window && shown; }
bool on_window_thread() {
    return window_is_open() && GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
}

}  // namespace win32

namespace plat {

int display_init() {
    if (!window) window = create_window();
    if (window) return 1;
    std::fprintf(stderr,
                 "skyrend: no display (no desktop to open a window on); without its window no "
                 "key can reach the game, so it stops\n");
    return 0;
}

void screen_windowed(bool on) { windowed = on; }

int screen_open(int width, int height, int, const char* text) {
    if (!window) return 0;
    title(text);
    RECT r = monitor_rect();
    if (windowed) {
        // A captioned window of the asked size, in the middle of the monitor.
        SetWindowLongPtrW(window, GWL_STYLE, WS_OVERLAPPEDWINDOW);
        RECT want{0, 0, width, height};
        AdjustWindowRect(&want, WS_OVERLAPPEDWINDOW, FALSE);
        int w = want.right - want.left, h = want.bottom - want.top;
        r = RECT{r.left + (r.right - r.left - w) / 2, r.top + (r.bottom - r.top - h) / 2, 0, 0};
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    SetWindowPos(window, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    ShowWindow(window, SW_SHOW);
    ShowCursor(FALSE);
    const bool inFront = take_foreground();
    UpdateWindow(window);
    shown = true;
    win32::drain_messages();
    if (inFront) return 1;
    std::fprintf(stderr, "skyrend: Windows kept the keyboard with another window; no keys reach the game "
                         "until the player switches to it (Alt+Tab, or a click)\n");
    return plat::SCREEN_BEHIND;
}

void screen_close() {
    if (!window) return;
    if (shown) ShowCursor(TRUE);
    DestroyWindow(window);
    window = nullptr;
    shown = false;
    win32::keys_lost();
}

// Waits up to the timeout for a message, then handles at most one.
int window_event(int timeout_ms) {
    DWORD wait = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!window) {
            if (timeout_ms > 0) sleep_ms(static_cast<uint32_t>(timeout_ms));
            return 0;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    }
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return 0;
    DispatchMessageW(&msg);
    return static_cast<int>(msg.message);
}

}  // namespace plat
