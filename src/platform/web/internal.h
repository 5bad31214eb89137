// What the parts of the web platform share. Not for use outside
// src/platform/web: the interface is the headers of src/platform.
//
// The game runs on the page's one thread. Its blocking loops are kept as
// they are by ASYNCIFY: a sleep unwinds to the browser, which then runs its
// events (keys, focus, the audio worklet's requests, speech from the speech
// worker) and resumes the game when the sleep is over. Those events call
// back into the program only through the small exports below, none of which
// ever sleeps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/speech.h"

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
// True once after a snapshot showed down a key already let go: the next
// pass is owed its release at once (TapLatch).
bool release_owed();
// The browser's own voices (browser_speech.cpp), when the player chose them:
// null, with the reason, where the browser offers none.
std::unique_ptr<plat::SpeechEngine> browser_speech_open(plat::PcmSink& sink, std::string& why);
// Tells the sink whether the browser is speaking; before each mixed block.
void browser_speech_pump();

}  // namespace web

namespace plat {

// The POSIX open of a data file (open_regular_file of
// platform/host/posix/host.cpp, renamed when built for the page), which the
// page's own open calls once the file is there.
std::FILE* open_regular_file_now(const std::string& path, std::string& whyNot);

}  // namespace plat
