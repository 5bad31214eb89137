// The game bus rebuilt from a skyrend-sim trace: every sound call replayed,
// at the millisecond the game made it, into a mixer of our own with no
// speech and so no duck. Any subset of the sounds can be rendered alone (one
// ship's engine, the music, everything but one engine): the mix is a plain
// sum before the limiter, so the layers of a render add up to its game bus.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/mixer_samples.h"

struct SoundCall {
    int64_t ms = 0;
    std::string event;  // sound_load, sound_play, ...
    uint64_t handle = 0;
    std::string arg;    // the path, once|loop, or the number
};

// The sound calls of a trace, in order (none when it cannot be read).
std::vector<SoundCall> sound_calls(const std::string& trace);
// The path each handle was loaded from (lower case), by handle.
std::map<uint64_t, std::string> loaded_paths(const std::vector<SoundCall>& calls);

class Replay {
public:
    Replay(std::string data, const std::vector<SoundCall>& calls) : data(std::move(data)), calls(calls) {}
    // Interleaved stereo at the mixer's rate over [from_ms, to_ms) of the
    // sounds whose handle `keep` accepts.
    std::vector<float> render(const std::function<bool(uint64_t)>& keep, int64_t from_ms, int64_t to_ms);

private:
    std::shared_ptr<const Samples> load(const std::string& path);
    std::string data;
    const std::vector<SoundCall>& calls;
    std::map<std::string, std::shared_ptr<const Samples>> files;
};
