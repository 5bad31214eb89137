// The desktop's voice: speech-dispatcher, which screen-reader users have set
// up with their own voice, rate and output. A badly configured daemon can
// hang its client, so every libspeechd call runs on a worker thread and the
// game thread only hands over texts and stops. The worker's state is shared,
// so a worker stuck in the library can be left behind without harm.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <libspeechd.h>

#include "platform/speech/speech_engines.h"

namespace {

constexpr auto CONNECT_WAIT = std::chrono::milliseconds(1500);
constexpr auto EXIT_WAIT = std::chrono::milliseconds(1000);

struct Shared {
    std::mutex lock;
    std::condition_variable wake;     // the worker: a text, a stop, the end
    std::condition_variable changed;  // the opener and the closer
    std::deque<std::string> queue;
    bool cancel = false;  // a stop not yet passed to the daemon
    bool quit = false;
    bool connected = false;
    bool failed = false;
    bool exited = false;
    std::string why;
};

// Connects without spawning a daemon and insists on at least one voice.
SPDConnection* connect(std::string& why) {
    char* error = nullptr;
    SPDConnection* c = spd_open2("skyrend", "main", nullptr, SPD_MODE_SINGLE, nullptr,
                                 0 /* never spawn */, &error);
    if (!c) {
        why = "no speech-dispatcher daemon runs";
        std::free(error);
        return nullptr;
    }
    SPDVoice** voices = spd_list_synthesis_voices(c);
    bool any = voices && voices[0];
    if (voices) free_spd_voices(voices);
    if (!any || spd_set_data_mode(c, SPD_DATA_TEXT) != 0) {
        why = "speech-dispatcher offers no voice";
        spd_close(c);
        return nullptr;
    }
    return c;
}

// Message priority queues our texts behind each other (text priority would
// let the next one cut the current one short).
void serve(Shared& s, SPDConnection* c) {
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        s.wake.wait(hold, [&] { return s.quit || s.cancel || !s.queue.empty(); });
        if (s.quit) return;
        if (s.cancel) {
            s.cancel = false;
            hold.unlock();
            spd_cancel(c);
            hold.lock();
            continue;
        }
        std::string text = std::move(s.queue.front());
        s.queue.pop_front();
        hold.unlock();
        spd_say(c, SPD_MESSAGE, text.c_str());
        hold.lock();
    }
}

void work(std::shared_ptr<Shared> s) {
    std::string why;
    SPDConnection* c = connect(why);
    {
        std::lock_guard<std::mutex> hold(s->lock);
        s->connected = c != nullptr;
        s->failed = c == nullptr;
        s->why = why;
    }
    s->changed.notify_all();
    if (c) {
        serve(*s, c);
        spd_cancel(c);
        spd_close(c);
    }
    std::lock_guard<std::mutex> hold(s->lock);
    s->exited = true;
    s->changed.notify_all();
}

class SpeechdEngine final : public plat::SpeechEngine {
public:
    SpeechdEngine() : shared_(std::make_shared<Shared>()) {}
    ~SpeechdEngine() override;
    bool start(std::string& why);
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override { return "speech-dispatcher"; }

private:
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
};

bool SpeechdEngine::start(std::string& why) {
    worker_ = std::thread(work, shared_);
    std::unique_lock<std::mutex> hold(shared_->lock);
    if (!shared_->changed.wait_for(hold, CONNECT_WAIT,
                                   [&] { return shared_->connected || shared_->failed; })) {
        why = "speech-dispatcher does not answer";
        return false;
    }
    why = shared_->why;
    return shared_->connected;
}

// Joined when the worker ends in time; a worker hung in the library is left
// to the end of the process rather than hanging the game's exit.
SpeechdEngine::~SpeechdEngine() {
    bool exited;
    {
        std::unique_lock<std::mutex> hold(shared_->lock);
        shared_->quit = true;
        shared_->queue.clear();
        shared_->wake.notify_all();
        exited = shared_->changed.wait_for(hold, EXIT_WAIT, [&] { return shared_->exited; });
    }
    if (!worker_.joinable()) return;
    if (exited)
        worker_.join();
    else
        worker_.detach();
}

int SpeechdEngine::speak(const std::string& utf8) {
    if (utf8.empty()) return 1;
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->queue.push_back(utf8);
    shared_->wake.notify_all();
    return 1;
}

int SpeechdEngine::stop() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->queue.clear();
    shared_->cancel = true;
    shared_->wake.notify_all();
    return 1;
}

}  // namespace

namespace speech {

std::unique_ptr<plat::SpeechEngine> make_speechd_engine(plat::PcmSink&, std::string* why) {
    std::string reason;
    auto engine = std::make_unique<SpeechdEngine>();
    if (!engine->start(reason)) {
        if (why) *why = reason;
        return nullptr;
    }
    return engine;
}

}  // namespace speech
