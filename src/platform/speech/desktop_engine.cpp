// The desktop's voice choice. The player's own speech-dispatcher voice is
// preferred, but a daemon may answer slowly, be useless or go away mid-game:
// the game never waits for it (a short moment at start at most), speaks with
// the built-in voice meanwhile and after, and says on stderr which voice it
// uses whenever a daemon is there but not used. A daemon that goes away is
// asked again in the background, and takes over again between texts when it
// is back.
#include <cstdio>

#include "platform/speech/speech_engines.h"

namespace {

const char* const NO_DAEMON = "no speech-dispatcher daemon runs";

class DesktopEngine final : public plat::SpeechEngine {
public:
    DesktopEngine(plat::PcmSink& sink, std::unique_ptr<plat::SpeechEngine> builtin,
                  std::unique_ptr<speech::DaemonEngine> daemon)
        : sink_(sink), builtin_(std::move(builtin)), daemon_(std::move(daemon)) {}
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override;
    // The player's choices go to both voices, so a hand-over keeps them; the
    // answer is the voice's that speaks now.
    int set_rate(int wordsPerMinute) override {
        return both([&](plat::SpeechEngine& e) { return e.set_rate(wordsPerMinute); });
    }
    int set_voice(const std::string& name) override {
        return both([&](plat::SpeechEngine& e) { return e.set_voice(name); });
    }
    int set_volume(int percent) override {
        return both([&](plat::SpeechEngine& e) { return e.set_volume(percent); });
    }
    // The daemon's own values while it speaks; the built-in voice's are ours.
    int rate_in_force() override { return useDaemon_ ? daemon_->rate_in_force() : 0; }
    int volume_in_force() override { return useDaemon_ ? daemon_->volume_in_force() : -1; }
    // Either voice may refuse a name; the player is told once either way.
    bool voice_refused() override {
        bool builtin = builtin_ && builtin_->voice_refused();
        bool daemon = daemon_ && daemon_->voice_refused();
        return builtin || daemon;
    }
    void follow(bool atStop);
    void waiting() { waited_ = true; }

private:
    template <typename F>
    int both(F apply) {
        int builtin = builtin_ ? apply(*builtin_) : 0;
        int daemon = daemon_ ? apply(*daemon_) : 0;
        return daemon_ && (useDaemon_ || !builtin_) ? daemon : builtin;
    }
    void adopt_daemon(bool atStop);
    void drop_daemon(const std::string& why, bool keep);

    plat::PcmSink& sink_;
    std::unique_ptr<plat::SpeechEngine> builtin_;
    std::unique_ptr<speech::DaemonEngine> daemon_;
    bool useDaemon_ = false;
    bool waited_ = false;  // the built-in voice speaks until the daemon answers (told on stderr)
    bool lost_ = false;    // the daemon went away (told on stderr) and is being asked again
    bool had_ = false;     // the daemon has spoken for us (a chosen one may not run at start)
};

const char* DesktopEngine::name() const {
    if (useDaemon_ || !builtin_) return "speech-dispatcher";
    return builtin_->name();
}

// A daemon that answers late takes over at a stop, or when the built-in
// voice has nothing left to play: never over a sentence being spoken.
void DesktopEngine::adopt_daemon(bool atStop) {
    if (useDaemon_) return;
    if (!atStop && builtin_ && sink_.pending() > 0) return;
    useDaemon_ = true;
    if (lost_ && had_)
        std::fprintf(stderr, "skyrend: speech-dispatcher is back; speaking through it\n");
    else if (waited_ || lost_)
        std::fprintf(stderr, "skyrend: speech-dispatcher answered; speaking through it\n");
    lost_ = false;
    had_ = true;
}

// The texts the daemon took but never said are said by the built-in voice.
// A daemon that went away is kept (it is being asked again); one that never
// answered is let go.
void DesktopEngine::drop_daemon(const std::string& why, bool keep) {
    std::deque<std::string> unsaid = daemon_->take_unsaid();
    if (!keep) daemon_.reset();
    useDaemon_ = false;
    lost_ = keep;
    if (!builtin_) {
        std::fprintf(stderr, "skyrend: %s; speech is unavailable\n", why.c_str());
        return;
    }
    std::fprintf(stderr, "skyrend: %s; speaking with the built-in voice (%s)\n", why.c_str(), builtin_->name());
    for (const auto& text : unsaid) builtin_->speak(text);
}

void DesktopEngine::follow(bool atStop) {
    if (!daemon_) return;
    std::string why;
    switch (daemon_->state(&why)) {
    case speech::DaemonState::Ready: adopt_daemon(atStop); break;
    case speech::DaemonState::Failed: drop_daemon(why, false); break;
    case speech::DaemonState::Lost:
        if (!lost_) drop_daemon(why, true);
        break;
    case speech::DaemonState::Connecting: break;
    }
}

// While the daemon is still being asked, a game without a built-in voice
// queues its texts there: they are said once it answers.
int DesktopEngine::speak(const std::string& utf8) {
    follow(false);
    if (daemon_ && (useDaemon_ || !builtin_)) return daemon_->speak(utf8);
    return builtin_ ? builtin_->speak(utf8) : 0;
}

int DesktopEngine::stop() {
    if (builtin_) builtin_->stop();
    if (daemon_) daemon_->stop();
    follow(true);
    return builtin_ || daemon_ ? 1 : 0;
}

}  // namespace

namespace speech {

// The daemon is asked first and espeak-ng starts while it answers.
std::unique_ptr<plat::SpeechEngine> make_desktop_engine(plat::PcmSink& sink, std::string* why,
                                                        std::chrono::milliseconds decide,
                                                        std::chrono::milliseconds retry, bool insist) {
    auto daemon = open_speechd_engine(sink, retry, insist);
    std::string espeakWhy, daemonWhy;
    auto builtin = make_espeak_engine(sink, &espeakWhy);
    DaemonState state = daemon->wait(decide, &daemonWhy);
    if (state == DaemonState::Failed) daemon.reset();
    if (!daemon && !builtin) {
        if (why) *why = daemonWhy + ", and " + espeakWhy;
        return nullptr;
    }
    if (state == DaemonState::Failed && daemonWhy != NO_DAEMON && builtin)
        std::fprintf(stderr, "skyrend: %s; speaking with the built-in voice (%s)\n", daemonWhy.c_str(),
                     builtin->name());
    bool waiting = state == DaemonState::Connecting && builtin;
    if (waiting)
        std::fprintf(stderr, "skyrend: speech-dispatcher has not answered yet; speaking with the built-in "
                             "voice (%s) until it does\n", builtin->name());
    auto engine = std::make_unique<DesktopEngine>(sink, std::move(builtin), std::move(daemon));
    if (waiting) engine->waiting();
    engine->follow(true);
    return engine;
}

}  // namespace speech
