// How long delay_ms really sleeps on this machine: the game paces every loop
// with delay_ms(16), so its accuracy is the game's speed. Prints the median
// and the 99th percentile of 1000 sleeps of 16 ms and of 1 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "game/state.h"
#include "runtime/window.h"

namespace {

void measure(int ms, int count) {
    std::vector<double> took;
    took.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto start = std::chrono::steady_clock::now();
        delay_ms(ms);
        auto end = std::chrono::steady_clock::now();
        took.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(took.begin(), took.end());
    double median = took[took.size() / 2];
    double p99 = took[took.size() * 99 / 100];
    std::printf("delay_ms(%2d) x %d: median %.3f ms, p99 %.3f ms, max %.3f ms (late by %.3f / %.3f ms)\n",
                ms, count, median, p99, took.back(), median - ms, p99 - ms);
}

}  // namespace

int main() {
    measure(FRAME_PAUSE_MS, 1000);
    measure(1, 1000);
    return 0;
}
