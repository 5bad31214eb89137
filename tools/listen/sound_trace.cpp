/*
 * Replays a trace's sound lines into a list of plays. Each handle's file, volume, pan and
 * frequency live in a map keyed by id. Each play copies them and stores its index there, so a
 * later stop, free or replay can end it, and a same-millisecond setting can still change it.
 * data_path and louder_twin serve the report afterwards.
 */
#include "sound_trace.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "runtime/sound_laws.h"

namespace {
struct Handle {
    std::string path;
    int volume = 100, pan = 0, hz = 0;
    long play = -1;  // index of its latest play in the output
};

void stop(std::map<uint64_t, Handle>& h, std::vector<SoundPlay>& out, uint64_t id, double at) {
    auto it = h.find(id);
    if (it == h.end() || it->second.play < 0) return;
    SoundPlay& p = out[static_cast<size_t>(it->second.play)];
    // Only the first ending counts: a play already stopped keeps its until_s through a later free
    // or replay.
    if (p.until_s < 0) p.until_s = at;
}

// A setting made in the same millisecond as the play reaches the mixer with
// it, so it counts for the play.
void set(std::map<uint64_t, Handle>& h, std::vector<SoundPlay>& out, uint64_t id, double at, const std::string& what,
         int value) {
    Handle& s = h[id];
    // Anything but volume or pan falls to hz.
    int& field = what == "sound_volume" ? s.volume : what == "sound_pan" ? s.pan : s.hz;
    field = value;
    if (s.play < 0) return;
    SoundPlay& p = out[static_cast<size_t>(s.play)];
    // Both times come from the same ms / 1000.0, so equal milliseconds compare equal. A later
    // setting changes only the handle, for the next play.
    if (p.at_s != at) return;
    (what == "sound_volume" ? p.volume : what == "sound_pan" ? p.pan : p.hz) = value;
}
}  // namespace

bool sound_plays(const std::string& trace, std::vector<SoundPlay>& out) {
    std::ifstream in(trace);
    if (!in) {
        std::fprintf(stderr, "skyrend: cannot read \"%s\"\n", trace.c_str());
        return false;
    }
    std::map<uint64_t, Handle> handles;
    std::string line, event, arg;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        double ms = 0;
        uint64_t id = 0;
        if (!(words >> ms >> event) || event.rfind("sound_", 0) != 0 || !(words >> id)) continue;
        words >> arg;
        const double at = ms / 1000.0;
        // A load resets volume, pan, hz and the play index to their defaults.
        if (event == "sound_load") handles[id] = Handle{arg};
        else if (event == "sound_play") {
            // A replay on the same handle ends its previous play at this moment.
            stop(handles, out, id, at);
            Handle& h = handles[id];
            out.push_back({at, -1, h.path, arg == "loop", h.volume, h.pan, h.hz});
            // An index rather than a reference, since push_back may move the elements.
            h.play = static_cast<long>(out.size()) - 1;
        } else if (event == "sound_stop" || event == "sound_free") stop(handles, out, id, at);
        else if (event == "sound_volume" || event == "sound_pan" || event == "sound_frequency")
            set(handles, out, id, at, event, std::atoi(arg.c_str()));
    }
    return true;
}

std::string data_path(const std::string& data, const std::string& path) {
    std::string p = path;
    // Backslashes become slashes and letters are lowered: Sounds\Laser.WAV under data becomes
    // data/sounds/laser.wav.
    for (char& c : p) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return data + "/" + p;
}

bool louder_twin(const std::vector<Sounding>& voices, size_t i, int ear) {
    auto gain = [ear](const Sounding& v) {
        ChannelGains g = channel_gains(volume_attenuation(v.volume), pan_attenuation(v.pan));
        return ear == 0 ? g.left : g.right;
    };
    const Sounding& own = voices[i];
    // A twin needs the same path and hz and a strictly higher gain, so of two identical voices
    // neither counts as the other's twin.
    for (size_t j = 0; j < voices.size(); ++j)
        if (j != i && voices[j].path == own.path && voices[j].hz == own.hz && gain(voices[j]) > gain(own))
            return true;
    return false;
}
