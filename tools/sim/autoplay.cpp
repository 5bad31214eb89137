// The built-in player.
#include <cstdio>
#include <cstdlib>

#include "sim.h"

void installAutoplay(int) {
    std::fprintf(stderr, "skyrend-sim: autoplay is not built yet\n");
    std::exit(2);
}
