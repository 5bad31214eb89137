// The two reports of skyrend-listen.
#pragma once

#include <string>

// Clipping, loudness and speech over game of PREFIX.wav with its stems
// PREFIX-game.wav and PREFIX-speech.wav; the trace tells which texts are
// status reports.
int render_report(const std::string& prefix, const std::string& trace);
// The sound files' own figures: ship loops, starts and stops, hit over shot, music.
int files_report(const std::string& data);
