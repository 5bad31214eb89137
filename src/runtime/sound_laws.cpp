#include "runtime/sound_laws.h"

#include <algorithm>
#include <cmath>
#include <vector>

const std::array<int, 101>& attenuation_table() {
    static const std::array<int, 101> table = [] {
        std::array<int, 101> t{};
        for (int i = 1; i < 100; ++i) t[i] = static_cast<int>(std::log10(1000.0 * i) * 20.0 * 100.0);
        t[100] = 10000;
        return t;
    }();
    return table;
}

int volume_attenuation(int percent) { return attenuation_table()[std::clamp(percent, 0, 100)] - 10000; }

int pan_attenuation(int pan) {
    pan = std::clamp(pan, -100, 100);
    if (pan == 0) return 0;
    int p = 10000 - attenuation_table()[100 - std::abs(pan)];
    return pan > 0 ? p : -p;
}

namespace {
// The game sets volume and pan of every ship sound every frame, so the
// amplitude of each whole hundredth of a decibel is computed once.
float amplitude(int attenuation) {
    static const std::vector<float> table = [] {
        std::vector<float> t(10000);
        for (int a = 0; a < 10000; ++a) t[a] = static_cast<float>(std::pow(10.0, -a / 2000.0));
        return t;
    }();
    if (attenuation >= 10000) return 0.0f;
    return table[static_cast<size_t>(std::max(attenuation, 0))];
}
}  // namespace

ChannelGains channel_gains(int volume, int pan) {
    int base = -volume;  // volume is -10000..0
    return {amplitude(base + std::max(pan, 0)), amplitude(base + std::max(-pan, 0))};
}
