// The speech-dispatcher daemon's voices for `skyrend --list-voices`: the
// synthesis voices of its default output module, which are the names the
// game's daemon engine accepts as the player's voice. The daemon is asked on
// a thread of its own, as the engine asks it: one that hangs costs the list
// its daemon part, not the program its exit.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <libspeechd.h>

#include "platform/speech/speech_engines.h"

namespace {

struct Listing {
    std::mutex lock;
    std::condition_variable done;
    bool connected = false;
    bool finished = false;
    std::vector<std::string> voices;
};

// "language  name" like the built-in list, and the variant where the module
// gives one.
std::string voice_line(const SPDVoice& v) {
    std::string line = std::string(v.language ? v.language : "") + "  " + (v.name ? v.name : "");
    if (v.variant && *v.variant && std::string(v.variant) != "none") line += "  " + std::string(v.variant);
    return line;
}

void ask(const std::shared_ptr<Listing>& out) {
    char* error = nullptr;
    SPDConnection* c = spd_open2("skyrend", "voices", nullptr, SPD_MODE_SINGLE, nullptr,
                                 0 /* never spawn */, &error);
    std::free(error);
    {
        std::lock_guard<std::mutex> hold(out->lock);
        out->connected = c != nullptr;
    }
    out->done.notify_all();
    std::vector<std::string> voices;
    if (c) {
        SPDVoice** listed = spd_list_synthesis_voices(c);
        for (SPDVoice** v = listed; v && *v; ++v) voices.push_back(voice_line(**v));
        if (listed) free_spd_voices(listed);
        spd_close(c);
    }
    std::lock_guard<std::mutex> hold(out->lock);
    out->voices = std::move(voices);
    out->finished = true;
    out->done.notify_all();
}

}  // namespace

namespace speech {

std::vector<std::string> speechd_voices(std::chrono::milliseconds answer, std::chrono::milliseconds list,
                                        std::string& why) {
    auto listing = std::make_shared<Listing>();
    std::thread([listing] { ask(listing); }).detach();
    std::unique_lock<std::mutex> hold(listing->lock);
    const auto seconds = [](std::chrono::milliseconds ms) { return std::to_string(ms.count() / 1000); };
    if (!listing->done.wait_for(hold, answer, [&] { return listing->connected || listing->finished; })) {
        why = "speech-dispatcher did not answer within " + seconds(answer) + " seconds";
        return {};
    }
    if (listing->done.wait_for(hold, list, [&] { return listing->finished; })) return listing->voices;
    why = "speech-dispatcher did not list its voices within " + seconds(list) + " seconds";
    return {};
}

}  // namespace speech
