// The platform's clock and sleeps.
#pragma once

#include <cstdint>

namespace plat {

uint32_t ticks_ms();           // free-running millisecond clock, wraps at 2^32
void sleep_ms(uint32_t ms);    // sleep with 1 ms accuracy (headless: advance the virtual clock)
// A frame's sleep of `ms`: on the desktop a key pressed or let go meanwhile
// ends it at once, and what it did not sleep is slept at the next frame, so
// keys are acted on without waiting for the frame while the pace is kept
// (headless: exactly sleep_ms, so the virtual time stays as scripted).
void frame_sleep(uint32_t ms);
// Returns once ticks_ms() differs from `seen`: at most 1 ms of idle waiting,
// for a poll that must answer within a millisecond yet cost no CPU.
void wait_tick_after(uint32_t seen);
uint32_t thread_id();          // the calling thread's id, for the generator's automatic seed

}  // namespace plat
