// What the parts of the web platform share. Not for use outside
// src/platform/web: the interface is platform/platform.h.
//
// The game runs on the page's one thread. Its blocking loops are kept as
// they are by ASYNCIFY: a sleep unwinds to the browser, which then runs its
// events (keys, focus, the audio worklet's requests, speech from the speech
// worker) and resumes the game when the sleep is over. Those events call
// back into the program only through the small exports below, none of which
// ever sleeps.
#pragma once

#include <cstdint>

namespace web {

// The page's clock (performance.now) in milliseconds, to the microsecond.
double now_ms();
// Sleeps to `deadline` (now_ms time); with `keyEnds` a key pressed or let go
// ends it early. True when a key ended it.
bool wait_until(double deadline, bool keyEnds);
// Moves the speech the speech worker synthesised into the engine's sink, as
// far as it takes it. Called before each block is mixed.
void speech_pump();
// Whether the page has the keys: its window focused and its tab shown.
bool has_focus();

}  // namespace web
