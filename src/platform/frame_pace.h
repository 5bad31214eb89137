// The pace of a frame's sleep that a key may end early. A key pressed or let
// go while the loop sleeps is acted on at once (the next pass runs now, not up
// to a frame later); the time that sleep did not take is added to the next
// one, so the frames keep their pace and the game its speed. No more than one
// frame is ever owed: keys faster than the frame rate cannot pile up a debt.
// Plain arithmetic on nanoseconds, shared by the desktop platforms.
#pragma once

#include <algorithm>
#include <cstdint>

namespace plat {

class FramePace {
public:
    static constexpr int64_t NS_PER_MS = 1000000;

    // The deadline of a frame's sleep of `ms` that starts at `now`.
    int64_t begin(int64_t now, uint32_t ms) {
        frame = static_cast<int64_t>(ms) * NS_PER_MS;
        const int64_t deadline = now + frame + owed;
        owed = 0;
        return deadline;
    }
    // A key ended the sleep at `now`, before `deadline`.
    void cut_short(int64_t now, int64_t deadline) { owed = std::clamp(deadline - now, int64_t{0}, frame); }
    int64_t owed_ns() const { return owed; }

private:
    int64_t frame = 0;  // the length of the frame being slept
    int64_t owed = 0;   // not yet slept: added to the next frame
};

}  // namespace plat
