// skyrend-listen: the listening report's figures.
//   skyrend-listen render PREFIX TRACE   a seeded skyrend-sim render (--wav PREFIX.wav --stems PREFIX)
//   skyrend-listen files DATA            the sound files of a data tree
//   skyrend-listen music PREFIX QUIET TRACE   music against effects in play (QUIET: the same
//                                        render with the music files silent)
//   skyrend-listen hits DATA TRACE       each hit cue over the shot that made it
//   skyrend-listen cues DATA PREFIX TRACE   engines, kills, duck and phases as a player hears them
//   skyrend-listen resampler             the mixer's images and aliases at the game's rates
#include <cstdio>
#include <string>

#include "listen.h"

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "render" && argc == 4) return render_report(argv[2], argv[3]);
    if (what == "files" && argc == 3) return files_report(argv[2]);
    if (what == "music" && argc == 5) return music_report(argv[2], argv[3], argv[4]);
    if (what == "cues" && argc == 5) return cues_report(argv[2], argv[3], argv[4]);
    if (what == "hits" && argc == 4) return hits_report(argv[2], argv[3]);
    if (what == "resampler" && argc == 2) return resampler_report();
    std::fprintf(stderr, "usage: skyrend-listen render PREFIX TRACE | files DATA | music PREFIX QUIET TRACE | "
                         "hits DATA TRACE | cues DATA PREFIX TRACE | resampler\n");
    return 2;
}
