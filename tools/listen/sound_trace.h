// The sound service's calls read back from a skyrend-sim trace: every play
// with the file it plays and the volume, pan and pitch it plays at, and
// every stop, so a report can tell what sounded when.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundPlay {
    double at_s = 0;        // virtual time of the play
    double until_s = -1;    // of the stop or free that ends it; -1: not stopped
    std::string path;       // as the game loaded it
    bool loop = false;
    int volume = 100, pan = 0, hz = 0;  // as the game last set them within the play's millisecond; hz 0: the file's
};

// The plays in the trace, in order; false (and a stderr line) when it
// cannot be read.
bool sound_plays(const std::string& trace, std::vector<SoundPlay>& out);
// Lower case, as the generated data tree spells its files.
std::string data_path(const std::string& data, const std::string& path);

// A sound playing at one moment, as the game last set it.
struct Sounding {
    std::string path;
    int volume = 100, pan = 0, hz = 0;  // hz 0: the file's own rate
};
// True when another voice plays the same file at the same rate louder than
// sounds[i] in channel `ear` (0 left, 1 right). Its spectrum is the same,
// only louder in every band, so no choice of that file can make sounds[i]
// heard over it: a floor under any masking figure.
bool louder_twin(const std::vector<Sounding>& sounds, size_t i, int ear);
