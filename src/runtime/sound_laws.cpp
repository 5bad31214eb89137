#include "runtime/sound_laws.h"

#include <algorithm>
#include <cmath>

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
float amplitude(int attenuation) {
    if (attenuation >= 10000) return 0.0f;
    return static_cast<float>(std::pow(10.0, -attenuation / 2000.0));
}
}  // namespace

ChannelGains channel_gains(int volume, int pan) {
    int base = -volume;  // volume is -10000..0
    return {amplitude(base + std::max(pan, 0)), amplitude(base + std::max(-pan, 0))};
}
