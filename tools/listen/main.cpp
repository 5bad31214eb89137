// skyrend-listen: the listening report's figures.
//   skyrend-listen render PREFIX TRACE   a seeded skyrend-sim render (--wav PREFIX.wav --stems PREFIX)
//   skyrend-listen files DATA            the sound files of a data tree
#include <cstdio>
#include <string>

#include "listen.h"

int main(int argc, char** argv) {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "render" && argc == 4) return render_report(argv[2], argv[3]);
    if (what == "files" && argc == 3) return files_report(argv[2]);
    std::fprintf(stderr, "usage: skyrend-listen render PREFIX TRACE | files DATA\n");
    return 2;
}
