// Frame lines of the trace: nothing is written yet.
#include "game/game.h"
#include "sim.h"

void installFrameTrace(bool, bool) { frameEndHook = nullptr; }
