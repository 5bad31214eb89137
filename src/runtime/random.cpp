// The random generator the game draws from. The game never seeds it; it
// seeds itself at its first use from the thread and the clock.
#include "runtime/random.h"

#include "platform/clock.h"

namespace {

// A rotate-and-add lagged generator over 17 pairs of words.
struct Generator {
    uint32_t a[17] = {};
    uint32_t b[17] = {};
    int i1 = 0;
    int i2 = 10;
    bool seeded = false;
};

Generator gen;

uint32_t ror(uint32_t v, int bits) { return (v >> bits) | (v << (32 - bits)); }

uint32_t step() {
    uint32_t x = ror(gen.b[gen.i1], 13) + gen.b[gen.i2];
    uint32_t y = ror(gen.a[gen.i1], 5) + gen.a[gen.i2];
    gen.a[gen.i1] = x;
    gen.b[gen.i1] = y;
    if (--gen.i1 < 0) gen.i1 = 16;
    if (--gen.i2 < 0) gen.i2 = 16;
    return x;
}

void seedWith(uint32_t s) {
    for (int k = 0; k < 17; ++k) {
        s = 1u - s * 0x53A9B4FBu;
        gen.b[k] = s;
        s = 1u - s * 0x53A9B4FBu;
        gen.a[k] = s;
    }
    gen.i1 = 0;
    gen.i2 = 10;
    gen.seeded = true;
    // The first outputs of a fresh seed are poorly mixed; they are never used.
    for (int k = 0; k < 31; ++k) step();
}

void seedAutomatically() { seedWith(plat::thread_id() ^ plat::ticks_ms()); }

}  // namespace

int32_t random_int(int32_t max) {
    if (!gen.seeded) seedAutomatically();
    uint32_t n = static_cast<uint32_t>(max) + 1u;
    uint32_t out = step();
    // n wrapped to 0 means max was -1: the caller wants the whole word.
    if (n == 0) return static_cast<int32_t>(out);
    return static_cast<int32_t>((static_cast<uint64_t>(out) * n) >> 32);
}

void random_seed(uint32_t seed) {
    if (!gen.seeded) seedAutomatically();
    seedWith(seed);
}

void random_reset() { gen = Generator{}; }
