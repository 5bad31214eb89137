// The random generator: a rotate-and-add lagged generator that seeds itself
// from the clock and the thread at its first use.
#pragma once

#include <cstdint>

int32_t random_int(int32_t max);  // 0..max inclusive; -1 gives the raw 32-bit step
void random_seed(uint32_t seed);
// For tests: forgets the seed, so the next draw seeds itself again from the
// thread and the clock, as at a program's start.
void random_reset();
