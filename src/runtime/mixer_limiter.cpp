#include "runtime/mixer_limiter.h"

#include <algorithm>
#include <cmath>

namespace {
// The held gain comes back up with a 50 ms time constant: quick enough not to
// pump after a lone explosion, slow enough not to distort a sustained overload.
const float RELEASE_COEF = 1.0f - std::exp(-1.0f / (0.050f * 48000.0f));
// A requirement is a touch under the ceiling, so rounding in the average of
// gains can never lift a sample over it.
constexpr float SAFE_CEILING = Limiter::CEILING * 0.99999f;

// A windowed sinc (Lanczos, 4 lobes) halfway between the middle two of eight
// frames: the signal between two samples, flat to within 1 % up to a quarter
// of the rate. The peaks it misses higher up stay within the ceiling's 1 dB.
constexpr float HALF[8] = {-0.0126302f, 0.0597641f, -0.1660114f, 0.6188774f,
                           0.6188774f,  -0.1660114f, 0.0597641f, -0.0126302f};
}  // namespace

// The gain this frame allows: it, and the peak between the frames 4 and 3
// before it, must end up under the ceiling.
float Limiter::need(float l, float r) {
    float p = std::max(std::fabs(l), std::fabs(r));
    for (int ch = 0; ch < 2; ++ch) {
        float m = HALF[TAPS - 1] * (ch ? r : l);
        for (int k = 0; k < TAPS - 1; ++k) m += HALF[k] * hist[k][ch];
        p = std::max(p, std::fabs(m));
        for (int k = 0; k < TAPS - 2; ++k) hist[k][ch] = hist[k + 1][ch];
        hist[TAPS - 2][ch] = ch ? r : l;
    }
    return p > SAFE_CEILING ? SAFE_CEILING / p : 1.0f;
}

// The least requirement of the last HOLD frames (1 when none was loud).
float Limiter::held() {
    if (sinceLoud >= HOLD) return 1.0f;
    float h = 1.0f;
    for (int k = 0; k < HOLD; ++k) h = std::min(h, req[(at - static_cast<uint32_t>(k)) % RING]);
    return h;
}

// Every output frame's gain is the mean of LOOKAHEAD held gains, each of
// which is at most the requirement of that frame and of the four after it:
// so the mean is too, and the gain glides down ahead of a peak.
float Limiter::frame_gain(float h) {
    release = h < release ? h : release + (h - release) * RELEASE_COEF;
    if (release > 0.99999f) release = 1.0f;
    float& slot = window[at % LOOKAHEAD];
    sum += static_cast<double>(release) - static_cast<double>(slot);
    slot = release;
    sinceBelowUnity = release < 1.0f ? 0 : sinceBelowUnity + 1;
    if (sinceBelowUnity >= LOOKAHEAD) sum = LOOKAHEAD;  // exactly unity again: no drift
    return static_cast<float>(sum / LOOKAHEAD);
}

Limiter::Limiter() {
    std::fill(window, window + LOOKAHEAD, 1.0f);
    std::fill(req, req + RING, 1.0f);
}

void Limiter::process(float* io, int frames) {
    for (int i = 0; i < frames; ++i) {
        float l = io[2 * i], r = io[2 * i + 1];
        ++at;
        uint32_t slot = at % RING;
        in[slot][0] = l;
        in[slot][1] = r;
        req[slot] = need(l, r);
        sinceLoud = req[slot] < 1.0f ? 0 : sinceLoud + 1;
        float g = frame_gain(held());
        const float* out = in[(at - DELAY) % RING];
        io[2 * i] = g == 1.0f ? out[0] : out[0] * g;
        io[2 * i + 1] = g == 1.0f ? out[1] : out[1] * g;
    }
}
