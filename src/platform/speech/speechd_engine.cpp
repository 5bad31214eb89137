// The desktop's voice: speech-dispatcher, which screen-reader users have set
// up with their own voice, rate and output. A badly configured daemon can
// hang its client, so every libspeechd call runs on a worker thread and the
// game thread only hands over texts and stops. The worker's state is shared,
// so a worker stuck in the library can be left behind without harm.
//
// A daemon that goes away (killed, restarted) closes our socket: the next
// write would raise SIGPIPE and end the game, so broken pipes are ignored
// and a failed say marks the daemon lost, keeping the texts it did not say
// for the built-in voice. A daemon the player had is asked again every few
// seconds on the same worker (a restarted daemon is the usual case: a
// crashed module, a session restart), so the game thread never waits for it.
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <libspeechd.h>

#include "platform/speech/speech_engines.h"
#include "platform/speech/voice_names.h"

namespace {

constexpr auto EXIT_WAIT = std::chrono::milliseconds(1000);
const char* const NO_DAEMON = "no speech-dispatcher daemon runs";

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
    std::deque<std::string> unsaid;   // handed over, never said: the daemon went away
    bool cancel = false;  // a stop not yet passed to the daemon
    bool quit = false;
    bool exited = false;
    std::chrono::milliseconds retry{0};  // between questions to a daemon that went away
    bool insist = false;  // the player chose the daemon: one not there at start is asked again too
    speech::DaemonState state = speech::DaemonState::Connecting;
    std::string why;
    plat::PcmSink* sink = nullptr;
    // The player's choices, passed to the daemon before the next text.
    bool voiceChanged = false;
    VoiceWish wish;
    bool refused = false;  // the daemon does not list the player's voice; not yet told above
    // The user's own rate and volume, read from the daemon on connecting
    // (the daemon's -100..100); unknown until then.
    bool ownKnown = false;
    int ownRate = 0, ownVolume = 0;
};

// Words per minute to the daemon's -100..100, whose 0 is the usual 175 wpm
// and whose ends are about 80 and 450.
int daemon_rate(int wpm) {
    if (wpm <= 175) return wpm <= 80 ? -100 : (wpm - 175) * 100 / 95;
    return wpm >= 450 ? 100 : (wpm - 175) * 100 / 275;
}

// ... and back: the words per minute that a daemon's rate stands for.
int rate_wpm(int rate) { return 175 + rate * (rate <= 0 ? 95 : 275) / 100; }

// What the user hears from the daemon before the game changes anything, so
// the player's first step goes from there. Read once per connection (a
// restarted daemon may have other values).
void read_own(Shared& s, SPDConnection* c) {
    int rate = spd_get_voice_rate(c), volume = spd_get_volume(c);
    std::lock_guard<std::mutex> hold(s.lock);
    s.ownKnown = rate >= -100 && rate <= 100 && volume >= -100 && volume <= 100;
    s.ownRate = rate;
    s.ownVolume = volume;
}

// The voice's name as the daemon lists it, or "". Asked only when the player
// chose a voice: a daemon with every espeak-ng language lists thousands, in
// seconds.
std::string daemon_spelling(SPDConnection* c, const std::string& voice) {
    speech::VoiceNames names;
    SPDVoice** voices = spd_list_synthesis_voices(c);
    for (SPDVoice** v = voices; v && *v; ++v)
        if ((*v)->name) names.voices.push_back((*v)->name);
    if (voices) free_spd_voices(voices);
    return speech::listed_spelling(voice, names);
}

// Outside the lock: the daemon may be slow to answer. A voice it does not
// list is never named to it (its module may die of it, silencing every
// client): the user's own voice stays. `named` is the voice this connection
// was given, so the list is asked once per voice, not at every rate step.
void pass_voice(Shared& s, SPDConnection* c, const VoiceWish& wanted, std::string& named) {
    if (wanted.rateSet) spd_set_voice_rate(c, wanted.rate);
    if (wanted.volumeSet) spd_set_volume(c, wanted.volume);
    if (wanted.voice.empty() || wanted.voice == named) return;
    named = wanted.voice;
    const std::string listed = daemon_spelling(c, wanted.voice);
    if (!listed.empty()) {
        spd_set_synthesis_voice(c, listed.c_str());
        return;
    }
    std::fprintf(stderr, "skyrend: speech-dispatcher lists no voice \"%s\"; speaking with its own voice\n",
                 speech::voice_quote(wanted.voice).c_str());
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.wish.voice == wanted.voice) s.wish.voice.clear();
    s.refused = true;
}

// libspeechd's notification callbacks carry no user pointer; one daemon
// engine is connected at a time, and the callbacks find its sink here.
std::mutex notifyLock;
plat::PcmSink* notifySink = nullptr;

void on_notification(size_t, size_t, SPDNotificationType type) {
    std::lock_guard<std::mutex> hold(notifyLock);
    if (notifySink) notifySink->sounding(type == SPD_EVENT_BEGIN);
}

// What the daemon can speak with, without listing its voices (a daemon with
// every espeak-ng language lists over ten thousand of them, in seconds): a
// module other than the dummy one, which only plays an error recording.
bool has_real_module(SPDConnection* c) {
    char** modules = spd_list_modules(c);
    bool real = false;
    for (char** m = modules; m && *m; ++m)
        if (std::strcmp(*m, "dummy") != 0) real = true;
    if (modules) free_spd_modules(modules);
    return real;
}

// Connects without spawning a daemon, then asks for begin and end notices so
// the game can be ducked under the daemon's speech.
SPDConnection* connect(std::string& why) {
    char* error = nullptr;
    SPDConnection* c = spd_open2("skyrend", "main", nullptr, SPD_MODE_THREADED, nullptr,
                                 0 /* never spawn */, &error);
    if (!c) {
        why = NO_DAEMON;
        std::free(error);
        return nullptr;
    }
    if (!has_real_module(c) || spd_set_data_mode(c, SPD_DATA_TEXT) != 0) {
        why = "speech-dispatcher offers no voice (only its dummy output)";
        spd_close(c);
        return nullptr;
    }
    c->callback_begin = c->callback_end = c->callback_cancel = on_notification;
    spd_set_notification_on(c, SPD_BEGIN);
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
    return c;
}

void fail(Shared& s, std::string text) {
    s.state = speech::DaemonState::Lost;
    s.why = "speech-dispatcher went away";
    s.unsaid.push_back(std::move(text));
    for (auto& t : s.queue) s.unsaid.push_back(std::move(t));
    s.queue.clear();
}

// Message priority queues our texts behind each other (text priority would
// let the next one cut the current one short).
void serve(Shared& s, SPDConnection* c) {
    std::string named;  // the voice given to this connection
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
        if (changed) pass_voice(s, c, wanted, named);
        bool said = spd_say(c, SPD_MESSAGE, text.c_str()) >= 0;
        hold.lock();
        if (!said) return fail(s, std::move(text));
    }
}

// A daemon the player chose but that does not run yet counts as lost: it is
// asked again as one that went away.
void set_state(Shared& s, SPDConnection* c, const std::string& why, bool keepAsking) {
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.state = c ? speech::DaemonState::Ready
                : keepAsking ? speech::DaemonState::Lost : speech::DaemonState::Failed;
        s.why = why;
    }
    s.changed.notify_all();
}

// One connection's life: the sink hears its notices until it ends (the game
// quits or the daemon goes away).
void use(Shared& s, SPDConnection* c) {
    {
        std::lock_guard<std::mutex> hold(notifyLock);
        notifySink = s.sink;
    }
    read_own(s, c);
    serve(s, c);
    {
        std::lock_guard<std::mutex> hold(notifyLock);
        notifySink = nullptr;
    }
    s.sink->sounding(false);
    spd_cancel(c);
    spd_close(c);
}

// Asks a daemon that went away again every `retry` until one answers (its
// connection) or the engine closes (nullptr). The texts it never said go to
// the new one first, unless someone took them meanwhile; the player's voice
// is passed again, since a new daemon knows nothing of it.
SPDConnection* reconnect(Shared& s) {
    for (;;) {
        {
            std::unique_lock<std::mutex> hold(s.lock);
            if (s.wake.wait_for(hold, s.retry, [&] { return s.quit; })) return nullptr;
        }
        std::string why;
        SPDConnection* c = connect(why);
        if (!c) continue;
        std::lock_guard<std::mutex> hold(s.lock);
        for (auto it = s.unsaid.rbegin(); it != s.unsaid.rend(); ++it) s.queue.push_front(std::move(*it));
        s.unsaid.clear();
        s.voiceChanged = true;
        s.state = speech::DaemonState::Ready;
        s.why.clear();
        s.changed.notify_all();
        return c;
    }
}

void work(std::shared_ptr<Shared> s) {
    std::string why;
    SPDConnection* c = connect(why);
    const bool keepAsking = !c && s->insist && why == NO_DAEMON;
    set_state(*s, c, why, keepAsking);
    if (keepAsking) c = reconnect(*s);
    while (c) {
        use(*s, c);
        c = nullptr;
        bool lost;
        {
            std::lock_guard<std::mutex> hold(s->lock);
            lost = !s->quit && s->state == speech::DaemonState::Lost;
        }
        if (lost) c = reconnect(*s);
    }
    std::lock_guard<std::mutex> hold(s->lock);
    s->exited = true;
    s->changed.notify_all();
}

class SpeechdEngine final : public speech::DaemonEngine {
public:
    SpeechdEngine(plat::PcmSink& sink, std::chrono::milliseconds retry, bool insist)
        : shared_(std::make_shared<Shared>()) {
        shared_->sink = &sink;
        shared_->retry = retry;
        shared_->insist = insist;
    }
    ~SpeechdEngine() override;
    void start() { worker_ = std::thread(work, shared_); }
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override { return "speech-dispatcher"; }
    speech::DaemonState state(std::string* why) override;
    speech::DaemonState wait(std::chrono::milliseconds limit, std::string* why) override;
    std::deque<std::string> take_unsaid() override;
    // The user's own rate and volume (set up for their screen reader) stay
    // when the game starts with its defaults, until the player moves them.
    int set_rate(int wordsPerMinute) override {
        if (!rateMoved_ && !rateGiven_ && daemon_rate(wordsPerMinute) == 0) {
            rateGiven_ = true;
            return 1;
        }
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
    int rate_in_force() override {
        std::lock_guard<std::mutex> hold(shared_->lock);
        return rateMoved_ || !shared_->ownKnown ? 0 : rate_wpm(shared_->ownRate);
    }
    int volume_in_force() override {
        std::lock_guard<std::mutex> hold(shared_->lock);
        return volumeMoved_ || !shared_->ownKnown ? -1 : (shared_->ownVolume + 100) / 2;
    }
    bool voice_refused() override {
        std::lock_guard<std::mutex> hold(shared_->lock);
        return std::exchange(shared_->refused, false);
    }
    // The daemon plays the audio itself, so its volume is set there.
    int set_volume(int percent) override {
        if (!volumeMoved_ && !volumeGiven_ && percent == 100) {
            volumeGiven_ = true;
            return 1;
        }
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
    bool rateGiven_ = false;    // game thread: the start's rate came (later ones are the player's)
    bool volumeGiven_ = false;  // ... and the start's volume
};

speech::DaemonState SpeechdEngine::state(std::string* why) {
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (why) *why = shared_->why;
    return shared_->state;
}

speech::DaemonState SpeechdEngine::wait(std::chrono::milliseconds limit, std::string* why) {
    std::unique_lock<std::mutex> hold(shared_->lock);
    shared_->changed.wait_for(hold, limit, [&] { return shared_->state != speech::DaemonState::Connecting; });
    if (why) *why = shared_->state == speech::DaemonState::Connecting ? "speech-dispatcher does not answer"
                                                                       : shared_->why;
    return shared_->state;
}

std::deque<std::string> SpeechdEngine::take_unsaid() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    return std::move(shared_->unsaid);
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

// A text given while the daemon is away replaces the ones it never said: the
// game has moved on, and a daemon that comes back must not say an old menu
// item seconds late.
int SpeechdEngine::speak(const std::string& utf8) {
    if (utf8.empty()) return 1;
    std::lock_guard<std::mutex> hold(shared_->lock);
    if (shared_->state == speech::DaemonState::Lost) shared_->unsaid.clear();
    if (shared_->state == speech::DaemonState::Failed || shared_->state == speech::DaemonState::Lost) return 0;
    shared_->queue.push_back(utf8);
    shared_->wake.notify_all();
    return 1;
}

int SpeechdEngine::stop() {
    std::lock_guard<std::mutex> hold(shared_->lock);
    shared_->queue.clear();
    shared_->unsaid.clear();
    shared_->cancel = true;
    shared_->wake.notify_all();
    return 1;
}

}  // namespace

namespace speech {

std::unique_ptr<DaemonEngine> open_speechd_engine(plat::PcmSink& sink, std::chrono::milliseconds retry,
                                                  bool insist) {
    std::signal(SIGPIPE, SIG_IGN);  // a closed daemon socket fails a write; it must not end the game
    auto engine = std::make_unique<SpeechdEngine>(sink, retry, insist);
    engine->start();
    return engine;
}

std::unique_ptr<plat::SpeechEngine> make_speechd_engine(plat::PcmSink& sink, std::string* why,
                                                        std::chrono::milliseconds limit) {
    std::string reason;
    auto engine = open_speechd_engine(sink);
    if (engine->wait(limit, &reason) == DaemonState::Ready) return engine;
    if (why) *why = reason;
    return nullptr;
}

}  // namespace speech
