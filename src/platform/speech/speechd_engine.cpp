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

// The player's choices for the daemon; what is not set stays the user's own
// (set up for their screen reader).
struct VoiceWish {
    bool rateSet = false, volumeSet = false;
    int rate = 0;           // the daemon's scale, -100..100
    int volume = 100;       // the daemon's scale, -100..100
    std::string voice;      // a synthesis voice name; "" keeps the user's own
};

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
    // The player's choices, passed to the daemon before the next text.
    bool voiceChanged = false;
    VoiceWish wish;
};

// Words per minute to the daemon's -100..100, whose 0 is the usual 175 wpm
// and whose ends are about 80 and 450.
int daemon_rate(int wpm) {
    if (wpm <= 175) return wpm <= 80 ? -100 : (wpm - 175) * 100 / 95;
    return wpm >= 450 ? 100 : (wpm - 175) * 100 / 275;
}

// Outside the lock: the daemon may be slow to answer.
void pass_voice(SPDConnection* c, const VoiceWish& wanted) {
    if (wanted.rateSet) spd_set_voice_rate(c, wanted.rate);
    if (wanted.volumeSet) spd_set_volume(c, wanted.volume);
    if (!wanted.voice.empty()) spd_set_synthesis_voice(c, wanted.voice.c_str());
}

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
        bool changed = s.voiceChanged;
        s.voiceChanged = false;
        VoiceWish wanted = s.wish;
        hold.unlock();
        if (changed) pass_voice(c, wanted);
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
    // The user's own rate and volume (set up for their screen reader) stay
    // until the player moves ours away from its default.
    int set_rate(int wordsPerMinute) override {
        if (!rateMoved_ && daemon_rate(wordsPerMinute) == 0) return 1;
        rateMoved_ = true;
        return change([&](Shared& s) {
            s.wish.rate = daemon_rate(wordsPerMinute);
            s.wish.rateSet = true;
        });
    }
    int set_voice(const std::string& name) override {
        if (name.empty()) return 1;
        return change([&](Shared& s) { s.wish.voice = name; });
    }
    // The daemon plays the audio itself, so its volume is set there.
    int set_volume(int percent) override {
        if (!volumeMoved_ && percent == 100) return 1;
        volumeMoved_ = true;
        return change([&](Shared& s) {
            s.wish.volume = percent * 2 - 100;
            s.wish.volumeSet = true;
        });
    }

private:
    template <typename F>
    int change(F apply) {
        std::lock_guard<std::mutex> hold(shared_->lock);
        apply(*shared_);
        shared_->voiceChanged = true;
        return 1;
    }
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    bool rateMoved_ = false;    // game thread: our rate has been given to the daemon
    bool volumeMoved_ = false;  // ... and our volume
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
