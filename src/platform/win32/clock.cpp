// Clock, sleep, thread id and the network probe on Windows.
#include <winsock2.h>
#include <windows.h>
#include <timeapi.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/frame_pace.h"
#include "platform/network.h"
#include "platform/trace.h"
#include "platform/win32/internal.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// The last stretch of a sleep is waited out by yielding: a timer wakes its
// sleeper up to a tick late. A high-resolution timer is late by microseconds;
// the plain one (older Windows, Wine) by up to the 1 ms timer period.
constexpr int64_t SPIN_US_PRECISE = 200;
constexpr int64_t SPIN_US_COARSE = 1000;

int64_t frequency() {
    static const int64_t f = [] {
        LARGE_INTEGER q;
        QueryPerformanceFrequency(&q);
        return q.QuadPart;
    }();
    return f;
}

int64_t now_us() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart / frequency() * 1000000 + c.QuadPart % frequency() * 1000000 / frequency();
}

// The plain timer's 1 ms period, raised once and ended at exit as Windows
// asks: before Windows 10 2004 a raised period holds for the whole system.
bool raise_timer_period() {
    if (timeBeginPeriod(1) != TIMERR_NOERROR) return false;
    std::atexit([] { timeEndPeriod(1); });
    return true;
}

// One timer per thread; the system's timer period is brought to 1 ms once,
// for the whole process, the first time anything sleeps.
struct Sleeper {
    HANDLE timer = nullptr;
    bool precise = false;
    Sleeper() {
        static const bool period = raise_timer_period();
        (void)period;
        timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                       TIMER_ALL_ACCESS);
        precise = timer != nullptr;
        if (!timer) timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
    ~Sleeper() {
        if (timer) CloseHandle(timer);
    }
    // Like wait_us, taking the window's messages as they come, so the window
    // answers Windows and other programs at once however long the sleep
    // (Windows calls a window that takes none for 5 s "Not Responding").
    // With `keyEnds`, a key pressed or let go in the window ends the wait
    // early: true then.
    bool wait_us_with_messages(int64_t us, bool keyEnds) {
        LARGE_INTEGER due;
        due.QuadPart = -us * 10;
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return false;
        for (;;) {
            DWORD why = MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
            if (why != WAIT_OBJECT_0 + 1) return false;  // the timer (or a failed wait)
            const uint32_t before = win32::key_changes();
            win32::drain_messages();
            if (keyEnds && win32::key_changes() != before) {
                CancelWaitableTimer(timer);
                return true;
            }
        }
    }
    int64_t spin_us() const { return precise ? SPIN_US_PRECISE : SPIN_US_COARSE; }
    // To `deadline` (in now_us's microseconds), the last stretch yielding.
    // On the window's thread the messages are taken meanwhile.
    void until(int64_t deadline) {
        const int64_t wait = deadline - now_us() - spin_us();
        if (wait > 0 && win32::on_window_thread()) wait_us_with_messages(wait, false);
        else if (wait > 0) wait_us(wait);
        while (now_us() < deadline) SwitchToThread();
    }
    void wait_us(int64_t us) {
        LARGE_INTEGER due;
        due.QuadPart = -us * 10;  // relative, in 100 ns units
        if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(timer, INFINITE);
        else
            Sleep(static_cast<DWORD>(us / 1000));
    }
};

// One timer per thread, shared by every kind of sleep.
Sleeper& sleeper() {
    thread_local Sleeper own;
    return own;
}

}  // namespace

namespace plat {

// Milliseconds of the performance counter (since the system started, so the
// generator's automatic seed differs from run to run); wraps at 2^32.
uint32_t ticks_ms() { return static_cast<uint32_t>(now_us() / 1000); }

void sleep_ms(uint32_t ms) { sleeper().until(now_us() + static_cast<int64_t>(ms) * 1000); }

// A key message for the game's window ends a frame's sleep early, and a
// release owed to the next pass skips it; a frame no key cut short ends as
// exactly as a sleep_ms of its length.
void frame_sleep(uint32_t ms) {
    static FramePace pace;
    const int64_t deadline = pace.begin(now_us() * 1000, ms) / 1000;
    if (win32::release_owed()) {
        pace.cut_short(now_us() * 1000, deadline * 1000);
        return;
    }
    const int64_t spin = sleeper().spin_us();
    if (win32::on_window_thread() && deadline - now_us() > spin &&
        sleeper().wait_us_with_messages(deadline - now_us() - spin, true)) {
        pace.cut_short(now_us() * 1000, deadline * 1000);
        return;
    }
    sleeper().until(deadline);
}

// Sleeps to the next millisecond, no spin: waking a little late costs a poll
// nothing, while spinning would cost a core.
void wait_tick_after(uint32_t seen) {
    while (ticks_ms() == seen) {
        const int64_t next = (now_us() / 1000 + 1) * 1000;
        if (next > now_us()) sleeper().wait_us(next - now_us());
    }
}

uint32_t thread_id() { return static_cast<uint32_t>(GetCurrentThreadId()); }

// Winsock must start before a socket can be made; one that can be made
// proves the socket layer is there.
int network_available() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 0;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    int ok = s != INVALID_SOCKET;
    if (ok) closesocket(s);
    WSACleanup();
    return ok;
}

// The real program writes no trace.
bool tracing() { return false; }
void trace(const std::string&) {}

}  // namespace plat
