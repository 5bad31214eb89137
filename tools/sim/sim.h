// The parts of skyrend-sim beyond its command line.
#pragma once

#include <string>

// Trace a line per frame (--frames) and a line per ship slot after it (--ships).
void installFrameTrace(bool frames, bool ships);
// Let the built-in player play `games` games (--autoplay, --games N).
void installAutoplay(int games);
// Write the output to a WAV file (--wav), the mix's buses to PREFIX-game.wav
// and PREFIX-speech.wav (--stems).
bool recordWav(const std::string& path);
bool openStems(const std::string& prefix);
void closeStems();
