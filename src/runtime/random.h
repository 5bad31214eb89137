// The random generator: a rotate-and-add lagged generator that seeds itself
// from the clock and the thread at its first use.
#pragma once

#include <cstdint>

int32_t random_int(int32_t max);  // 0..max inclusive; -1 gives the raw 32-bit step
void random_seed(uint32_t seed);
