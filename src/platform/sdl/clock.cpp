// Clock, sleep, thread id and the network probe of the real platform.
#include <sched.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/network.h"
#include "platform/sdl/internal.h"
#include "platform/trace.h"

namespace {

constexpr int64_t NS_PER_MS = 1000000;
// The kernel wakes a sleeper up to its timer slack (50 us by default) late;
// the last stretch is waited out by yielding, so a sleep ends within a few
// microseconds of its deadline.
constexpr int64_t SPIN_NS = 200000;

timespec to_timespec(int64_t ns) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    return ts;
}

}  // namespace

namespace sdl {

int64_t monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// An absolute deadline keeps a sleep interrupted by a signal from stretching.
void sleep_until_ns(int64_t deadline) {
    if (deadline - monotonic_ns() > SPIN_NS) {
        timespec wake = to_timespec(deadline - SPIN_NS);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {}
    }
    while (monotonic_ns() < deadline) sched_yield();
}

}  // namespace sdl

using sdl::monotonic_ns;

namespace plat {

// Milliseconds since the system started (the monotonic clock), so the
// generator's automatic seed differs from run to run; wraps at 2^32.
uint32_t ticks_ms() { return static_cast<uint32_t>(monotonic_ns() / NS_PER_MS); }

void sleep_ms(uint32_t ms) { sdl::sleep_until_ns(monotonic_ns() + static_cast<int64_t>(ms) * NS_PER_MS); }

// Sleeps to the start of the next millisecond, no spin: waking a few
// microseconds late costs a poll nothing, while spinning would cost a core.
void wait_tick_after(uint32_t seen) {
    while (ticks_ms() == seen) {
        timespec wake = to_timespec((monotonic_ns() / NS_PER_MS + 1) * NS_PER_MS);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);
    }
}

uint32_t thread_id() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

// Linux always has its socket layer; a socket that can be made proves it.
int network_available() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    close(fd);
    return 1;
}

// The real program writes no trace.
bool tracing() { return false; }
void trace(const std::string&) {}

}  // namespace plat
