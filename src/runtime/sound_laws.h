// The volume and pan laws: attenuations in hundredths of a decibel taken from
// the table T, and the amplitude each output channel gets from them.
#pragma once

#include <array>

// T[0..100]: T[0] = 0, T[i] = trunc(2000 * log10(1000 * i)) for 1..99, T[100] = 10000.
const std::array<int, 101>& attenuation_table();
// Volume 0..100 (clamped) to the attenuation -10000..0.
int volume_attenuation(int percent);
// Pan -100..100 (clamped) to -10000..10000: positive attenuates the left channel.
int pan_attenuation(int pan);

struct ChannelGains {
    float left, right;
};
// The amplitudes of the two channels: each channel's attenuation is the
// volume plus the pan on its side; 10000 or more is silence.
ChannelGains channel_gains(int volume, int pan);
