/*
 * Rebuilds the game bus by replaying a trace's sound calls into a fresh Mixer. sound_calls parses
 * lines of the form "ms event handle [arg]" and keeps only sound_ events. Replay::render walks
 * those calls in order, moving the mixer's clock up to each call's millisecond before applying it,
 * and gathers the output through the bus tap into one stereo buffer. Files are cached by path
 * across renders of one Replay, and a handle holds a voice from its load until its free.
 */
#include "replay.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "measure.h"
#include "runtime/mixer.h"
#include "runtime/sound_laws.h"
#include "sound_trace.h"

std::vector<SoundCall> sound_calls(const std::string& trace) {
    std::vector<SoundCall> out;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        SoundCall c;
        // A line counts only if it has a time, an event starting with "sound_" and a handle; arg
        // is optional and stays empty when the line has none.
        if (!(words >> c.ms >> c.event) || c.event.rfind("sound_", 0) != 0 || !(words >> c.handle)) continue;
        words >> c.arg;
        out.push_back(c);
    }
    return out;
}

std::map<uint64_t, std::string> loaded_paths(const std::vector<SoundCall>& calls) {
    std::map<uint64_t, std::string> out;
    for (const SoundCall& c : calls) {
        if (c.event != "sound_load") continue;
        std::string p = c.arg;
        // Backslashes become slashes and letters become lower case, so a path written with
        // backslashes and capitals gives the same key as its forward-slash, lower-case form.
        for (char& ch : p) ch = ch == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        out[c.handle] = p;
    }
    return out;
}

std::shared_ptr<const Samples> Replay::load(const std::string& path) {
    auto it = files.find(path);
    if (it != files.end()) return it->second;
    auto s = std::make_shared<Samples>();
    // A file that fails to read is cached as null, so it is not read again and its handles never
    // get a voice.
    if (!read_wav(data_path(data, path), *s)) s.reset();
    return files[path] = s;
}

namespace {
struct Held {
    Voice* voice = nullptr;
    int volume = 0, pan = 0, hz = 0;  // attenuations as the laws make them; hz 0: the file's
};
struct Capture {
    std::vector<float>* out;
};
void capture(void* user, const float* game, const float*, int frames) {
    auto* c = static_cast<Capture*>(user);
    // Only the game bus is taken, as interleaved stereo (two floats a frame); the tap's other
    // buffer is ignored.
    c->out->insert(c->out->end(), game, game + 2 * frames);
}
}  // namespace

// The sim pulls the mixer a millisecond at a time as its clock moves, and
// the game's calls at a millisecond reach the mixer before that
// millisecond's frames: so each call is applied once the frames before it
// are out.
std::vector<float> Replay::render(const std::function<bool(uint64_t)>& keep, int64_t from_ms, int64_t to_ms) {
    constexpr int FRAMES_PER_MS = Mixer::RATE / 1000;
    std::vector<float> out;
    out.reserve(static_cast<size_t>(2 * FRAMES_PER_MS * std::max<int64_t>(0, to_ms - from_ms)));
    Capture cap{&out};
    auto mixer = std::make_unique<Mixer>();
    mixer->set_bus_tap(capture, &cap);
    std::map<uint64_t, Held> held;
    std::vector<float> scratch;
    int64_t now = 0;
    // Time before the window passes unheard (the voices move on), the rest is mixed.
    auto run_to = [&](int64_t ms) {
        ms = std::min(ms, to_ms);
        if (ms <= now) return;
        // Time before the window is skipped without output, so a window that starts mid-game still
        // hears sounds already playing at their right place.
        if (now < from_ms) {
            int64_t until = std::min(ms, from_ms);
            mixer->skip(FRAMES_PER_MS * (until - now));
            now = until;
        }
        // Mixing goes a second at a time to keep scratch small: a run from 0 to 2500 ms mixes
        // 1000, 1000, then 500. The audio arrives through the tap, not in scratch.
        for (; now < ms; now += 1000) {
            int64_t n = std::min<int64_t>(1000, ms - now);
            scratch.resize(static_cast<size_t>(2 * FRAMES_PER_MS * n));
            mixer->mix(scratch.data(), static_cast<int>(FRAMES_PER_MS * n));
        }
        now = ms;
    };
    auto gains = [](const Held& h) { return channel_gains(h.volume, h.pan); };
    for (const SoundCall& c : calls) {
        // Calls are in trace order, so the first one at or past to_ms ends the replay.
        if (c.ms >= to_ms) break;
        run_to(c.ms);
        // A handle that keep rejects never gets a voice, so the find below skips all of its later
        // calls.
        if (!keep(c.handle)) continue;
        if (c.event == "sound_load") {
            auto s = load(loaded_paths({c}).begin()->second);
            // Volume and pan start at attenuation 0, and hz 0 stands for the file's own rate.
            if (s) held[c.handle] = Held{mixer->create_voice(s), 0, 0, 0};
            continue;
        }
        auto it = held.find(c.handle);
        if (it == held.end()) continue;
        Held& h = it->second;
        int value = std::atoi(c.arg.c_str());
        if (c.event == "sound_play") {
            ChannelGains g = gains(h);
            // An arg of "loop" loops; any other arg plays once.
            mixer->play(h.voice, c.arg == "loop", g.left, g.right, h.hz ? h.hz : h.voice->samples->rate);
        } else if (c.event == "sound_stop") {
            mixer->stop(h.voice);
        } else if (c.event == "sound_free") {
            mixer->destroy(h.voice);
            held.erase(it);
        } else if (c.event == "sound_volume" || c.event == "sound_pan") {
            (c.event == "sound_volume" ? h.volume : h.pan) =
                c.event == "sound_volume" ? volume_attenuation(value) : pan_attenuation(value);
            ChannelGains g = gains(h);
            mixer->set_gain(h.voice, g.left, g.right);
        } else if (c.event == "sound_frequency") {
            h.hz = value;
            mixer->set_rate(h.voice, value);
        }
        mixer->collect();
    }
    run_to(to_ms);
    // Voices still held at the end are destroyed before the mixer is cleared.
    for (auto& [id, h] : held) mixer->destroy(h.voice);
    mixer->clear();
    return out;
}
