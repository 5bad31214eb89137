// The two reports of skyrend-listen.
#pragma once

#include <string>

// Clipping, loudness and speech over game of PREFIX.wav with its stems
// PREFIX-game.wav and PREFIX-speech.wav; the trace tells which texts are
// status reports.
int render_report(const std::string& prefix, const std::string& trace);
// The sound files' own figures: ship loops, starts and stops, hit over shot, music.
int files_report(const std::string& data);
// The game's music against its effects while a game is played, from the
// render PREFIX and the same render with every music file silent (QUIET).
int music_report(const std::string& prefix, const std::string& quiet, const std::string& trace);
// Each hit cue on a ship that survives over the player's shot that made it,
// as the trace says they were played, from the files of DATA.
int hits_report(const std::string& data, const std::string& trace);
// What a player must hear in play: engines through the music and the rest,
// kills over their shots, the duck's shape, the endless phase against the
// stages (the layers rebuilt from the trace with the files of DATA).
int cues_report(const std::string& data, const std::string& prefix, const std::string& trace);
// The mixer's resampler: images and aliases of sines at every rate the
// game plays (its own file: resampler_report.cpp).
int resampler_report();
