// The speech-dispatcher engine against a stand-in daemon on a Unix socket
// (SPEECHD_ADDRESS): texts go as plain text at message priority, so the
// daemon queues them; a stop cancels; its begin and end notices reach the
// sink; a daemon with only its dummy output, no daemon and a daemon that
// never answers all leave the engine out; a daemon that goes away mid-game
// hands its texts to the built-in voice (and kills nothing with SIGPIPE),
// and one that comes back is used again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/speech.h"
#include "platform/speech/speech_engines.h"
#include "runtime/speech.h"
#include "settings/settings.h"
#include "support/game_test.h"

namespace {

// Speaks enough of the daemon's protocol (SSIP) on a Unix socket for one
// client, and writes down the commands and the texts it receives.
class FakeDaemon {
public:
    // `modules`: its output modules, one line each; `saysBeforeLeaving`: texts
    // it takes before it closes the connection (0: never leaves).
    // `rate` and `volume`: its user's own, on its -100..100 scales.
    FakeDaemon(std::vector<std::string> modules, bool answers, int saysBeforeLeaving = 0, int rate = 0,
               int volume = 100)
        : modules_(std::move(modules)), answers_(answers), leaveAfter_(saysBeforeLeaving), rate_(rate),
          volume_(volume) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("skyrend_speechd_" + std::to_string(::getpid()) + ".sock")).string();
        ::unlink(path_.c_str());
        listen_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path_.c_str());
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 1) != 0)
            ADD_FAILURE() << "cannot listen on " << path_;
        ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + path_).c_str(), 1);
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeDaemon() {
        done_ = true;
        thread_.join();
        ::close(listen_);
        ::unlink(path_.c_str());
        ::unsetenv("SPEECHD_ADDRESS");
    }
    std::vector<std::string> seen() {
        std::lock_guard<std::mutex> hold(lock_);
        return seen_;
    }
    // Waits (up to 5 s) until `entry` was received.
    bool wait_for(const std::string& entry) {
        for (int i = 0; i < 5000; ++i) {
            for (const auto& s : seen())
                if (s == entry) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    bool readable(int fd) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 20) > 0;
    }
    void serve() {
        int client = -1;
        while (!done_ && client < 0)
            if (readable(listen_)) client = ::accept(listen_, nullptr, nullptr);
        std::string buffer;
        char chunk[512];
        while (!done_ && client >= 0) {
            if (!readable(client)) continue;
            ssize_t n = ::read(client, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<size_t>(n));
            for (size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                std::string r = reply(line);
                if (answers_ && !r.empty() && ::write(client, r.data(), r.size()) < 0) return;
            }
            if (leaveAfter_ > 0 && said_ >= leaveAfter_) break;
        }
        if (client >= 0) ::close(client);
    }
    std::string reply(const std::string& line) {
        std::lock_guard<std::mutex> hold(lock_);
        if (receiving_) {
            if (line != ".") {
                text_ += text_.empty() ? line : "\n" + line;
                return "";
            }
            receiving_ = false;
            seen_.push_back("text " + text_);
            text_.clear();
            ++said_;
            // Queued, then (it is short) begun and ended at once.
            return "225-1\r\n225 OK MESSAGE QUEUED\r\n701-1\r\n701-1\r\n701 BEGIN\r\n"
                   "702-1\r\n702-1\r\n702 END\r\n";
        }
        seen_.push_back(line);
        if (line == "LIST OUTPUT_MODULES") {
            std::string r;
            for (const auto& m : modules_) r += "250-" + m + "\r\n";
            return r + "250 OK MODULE LIST SENT\r\n";
        }
        if (line == "GET RATE" || line == "GET VOLUME")
            return "251-" + std::to_string(line == "GET RATE" ? rate_ : volume_) + "\r\n251 OK GET RETURN\r\n";
        if (line == "LIST SYNTHESIS_VOICES")
            return "249-English (America)\ten-US\tnone\r\n249-en+Annie\ten\tAnnie\r\n"
                   "249 OK VOICE LIST SENT\r\n";
        if (line == "SPEAK" || line == "speak") {
            receiving_ = true;
            return "230 OK RECEIVING DATA\r\n";
        }
        if (line == "QUIT") return "231 HAPPY HACKING\r\n";
        return "200 OK\r\n";
    }

    const std::vector<std::string> modules_;
    const bool answers_;
    const int leaveAfter_;
    const int rate_, volume_;
    int said_ = 0;
    std::string path_;
    int listen_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> seen_;
    bool receiving_ = false;
    std::string text_;
};

// Counts what an engine hands it: PCM frames and begin/end notices.
class RecordingSink final : public plat::PcmSink {
public:
    bool open(int, int) override { return true; }
    int write(const int16_t*, int frames) override {
        frames_ += frames;
        return frames;
    }
    int pending() override { return 0; }
    void flush() override {}
    void close() override {}
    void sounding(bool on) override {
        std::lock_guard<std::mutex> hold(lock_);
        notices_.push_back(on);
    }
    int frames() const { return frames_.load(); }
    std::vector<bool> notices() {
        std::lock_guard<std::mutex> hold(lock_);
        return notices_;
    }

private:
    std::atomic<int> frames_{0};
    std::mutex lock_;
    std::vector<bool> notices_;
};

const std::vector<std::string> ESPEAK = {"espeak-ng"};

TEST(SpeechDispatcher, TextsQueueAsMessagesAndAStopCancels) {
    FakeDaemon daemon(ESPEAK, true);
    std::string why;
    auto engine = speech::make_speechd_engine(speech_pcm_sink(), &why);
    ASSERT_NE(engine, nullptr) << why;
    EXPECT_STREQ(engine->name(), "speech-dispatcher");
    speech_init_with(std::move(engine));
    speech_speak("Alpha");
    ASSERT_TRUE(daemon.wait_for("text Alpha"));
    speech_speak("Caf\xE9 <b>");
    ASSERT_TRUE(daemon.wait_for("text Caf\xC3\xA9 <b>"));
    speech_stop();
    ASSERT_TRUE(daemon.wait_for("CANCEL SELF"));
    speech_speak("After");
    ASSERT_TRUE(daemon.wait_for("text After"));
    speech_shutdown();

    std::vector<std::string> seen = daemon.seen();
    auto at = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
    EXPECT_LT(at("SET SELF SSML_MODE off"), at("text Alpha")) << "plain text, never markup";
    // Message priority: the daemon queues them (text priority would cut each short).
    for (const auto& s : seen) {
        if (s.rfind("SET SELF PRIORITY", 0) == 0) {
            EXPECT_EQ(s, "SET SELF PRIORITY MESSAGE");
        }
    }
    EXPECT_LT(at("SET SELF PRIORITY MESSAGE"), at("text Alpha"));
    EXPECT_LT(at("text Alpha"), at("text Caf\xC3\xA9 <b>"));
    EXPECT_LT(at("CANCEL SELF"), at("text After"));
    // Listing every voice takes seconds on a full daemon: it is never asked.
    EXPECT_EQ(at("LIST SYNTHESIS_VOICES"), static_cast<long>(seen.size()));
    EXPECT_LT(at("SET SELF NOTIFICATION begin on"), at("text Alpha"));
}

// The daemon plays its speech itself: the sink hears when it begins and ends.
TEST(SpeechDispatcher, BeginAndEndNoticesReachTheSink) {
    FakeDaemon daemon(ESPEAK, true);
    RecordingSink sink;
    auto engine = speech::make_speechd_engine(sink);
    ASSERT_NE(engine, nullptr);
    engine->speak("Alpha");
    ASSERT_TRUE(daemon.wait_for("text Alpha"));
    for (int i = 0; i < 5000 && sink.notices().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(sink.notices().size(), 2u);
    EXPECT_TRUE(sink.notices()[0]);
    EXPECT_FALSE(sink.notices()[1]);
    engine.reset();
    EXPECT_FALSE(sink.notices().back()) << "a closed engine leaves nothing sounding";
}

struct Unused {
    const char* name;
    std::vector<std::string> modules;
    bool answers;
    const char* why;
};

TEST(SpeechDispatcher, DaemonsThatCannotSpeakAreNotUsed) {
    const Unused cases[] = {
        {"only the dummy output", {"dummy"}, true, "speech-dispatcher offers no voice (only its dummy output)"},
        {"no output at all", {}, true, "speech-dispatcher offers no voice (only its dummy output)"},
        {"never answers", ESPEAK, false, "speech-dispatcher does not answer"},
    };
    for (const auto& c : cases) {
        FakeDaemon daemon(c.modules, c.answers);
        std::string why;
        EXPECT_EQ(speech::make_speechd_engine(speech_pcm_sink(), &why, std::chrono::milliseconds(300)), nullptr)
            << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

TEST(SpeechDispatcher, NoDaemonMeansNoEngineAndNoneIsSpawned) {
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/skyrend/speechd.sock", 1);
    std::string why;
    EXPECT_EQ(speech::make_speechd_engine(speech_pcm_sink(), &why), nullptr);
    EXPECT_EQ(why, "no speech-dispatcher daemon runs");
    ::unsetenv("SPEECHD_ADDRESS");
}

// The desktop's choice: the daemon when it answers, the built-in voice when
// it has only its dummy output or is slow to answer (the game does not wait).
TEST(SpeechDispatcher, TheDesktopPicksTheDaemonOnlyWhenItCanSpeak) {
    const Unused cases[] = {
        {"a real daemon", ESPEAK, true, "speech-dispatcher"},
        {"only the dummy output", {"dummy"}, true, "espeak-ng"},
        {"never answers", ESPEAK, false, "espeak-ng"},
    };
    for (const auto& c : cases) {
        FakeDaemon daemon(c.modules, c.answers);
        RecordingSink sink;
        auto engine = speech::make_desktop_engine(sink, nullptr, std::chrono::milliseconds(200));
        ASSERT_NE(engine, nullptr) << c.name;
        engine->speak("Alpha");
        EXPECT_STREQ(engine->name(), c.why) << c.name;
        if (std::string(c.why) == "espeak-ng") {
            for (int i = 0; i < 5000 && sink.frames() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_GT(sink.frames(), 0) << c.name;
        } else {
            EXPECT_TRUE(daemon.wait_for("text Alpha")) << c.name;
        }
    }
}

// The daemon is killed mid-game: the text it was given next fails (with
// SIGPIPE this whole test program would die here) and is said by the
// built-in voice, as is everything after.
TEST(SpeechDispatcher, ADaemonThatGoesAwayHandsOverToTheBuiltInVoice) {
    RecordingSink sink;
    std::unique_ptr<plat::SpeechEngine> engine;
    {
        FakeDaemon daemon(ESPEAK, true, 1);
        engine = speech::make_desktop_engine(sink);
        ASSERT_NE(engine, nullptr);
        ASSERT_STREQ(engine->name(), "speech-dispatcher");
        engine->speak("Alpha");
        ASSERT_TRUE(daemon.wait_for("text Alpha"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    engine->speak("Beta");
    for (int i = 0; i < 5000 && std::string(engine->name()) != "espeak-ng"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine->speak("");
    }
    EXPECT_STREQ(engine->name(), "espeak-ng");
    for (int i = 0; i < 5000 && sink.frames() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(sink.frames(), 0) << "the unsaid text is spoken by the built-in voice";
}

// Polls the engine (an empty text only looks at the daemon) until it names
// `voice`, for at most 5 s.
bool becomes(plat::SpeechEngine& engine, const char* voice) {
    for (int i = 0; i < 5000; ++i) {
        engine.speak("");
        if (std::string(engine.name()) == voice) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

constexpr auto QUICK_RETRY = std::chrono::milliseconds(50);

// The daemon is restarted: the built-in voice speaks meanwhile, the new
// daemon takes over again at the next text, told once on stderr, and the
// text the built-in voice already said is not said twice.
TEST(SpeechDispatcher, ADaemonThatComesBackIsUsedAgain) {
    RecordingSink sink;
    std::unique_ptr<plat::SpeechEngine> engine;
    {
        FakeDaemon daemon(ESPEAK, true, 1);
        engine = speech::make_desktop_engine(sink, nullptr, std::chrono::milliseconds(200), QUICK_RETRY);
        ASSERT_NE(engine, nullptr);
        engine->speak("Alpha");
        ASSERT_TRUE(daemon.wait_for("text Alpha"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    testing::internal::CaptureStderr();
    engine->speak("Beta");
    ASSERT_TRUE(becomes(*engine, "espeak-ng"));
    FakeDaemon back(ESPEAK, true);
    bool returned = becomes(*engine, "speech-dispatcher");
    engine->speak("Gamma");
    bool gammaSaid = back.wait_for("text Gamma");
    // Closed first: the capture flushes every stream, the daemon's socket
    // included, whose reader thread holds it.
    engine.reset();
    std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(returned) << told;
    EXPECT_TRUE(gammaSaid);
    std::vector<std::string> seen = back.seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "text Beta"), 0) << "the built-in voice said it";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "SET SELF NOTIFICATION begin on"), 1);
    EXPECT_NE(told.find("speech-dispatcher went away; speaking with the built-in voice"), std::string::npos) << told;
    const std::string backLine = "skyrend: speech-dispatcher is back; speaking through it\n";
    size_t at = told.find(backLine);
    EXPECT_NE(at, std::string::npos) << told;
    EXPECT_EQ(told.find(backLine, at + 1), std::string::npos) << "told once: " << told;
}

// Without a built-in voice the daemon engine alone waits for its daemon: the
// text that failed is said by the daemon that comes back, unless the game
// stopped it or spoke a newer text meanwhile (a menu item said seconds late
// would name an item the player has left).
TEST(SpeechDispatcher, OnlyATextNeitherStoppedNorReplacedIsSaidByTheDaemonThatComesBack) {
    const struct {
        const char* meanwhile;  // "": nothing; "<stop>": a stop; else a newer text
        bool betaLate;
    } cases[] = {{"", true}, {"<stop>", false}, {"Gamma", false}};
    for (const auto& c : cases) {
        RecordingSink sink;
        std::unique_ptr<speech::DaemonEngine> engine;
        {
            FakeDaemon daemon(ESPEAK, true, 1);
            engine = speech::open_speechd_engine(sink, QUICK_RETRY);
            ASSERT_EQ(engine->wait(std::chrono::milliseconds(1500)), speech::DaemonState::Ready);
            engine->speak("Alpha");
            ASSERT_TRUE(daemon.wait_for("text Alpha"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine->speak("Beta");
        for (int i = 0; i < 5000 && engine->state() != speech::DaemonState::Lost; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(engine->state(), speech::DaemonState::Lost);
        if (std::string(c.meanwhile) == "<stop>") {
            engine->stop();
        } else if (*c.meanwhile) {
            EXPECT_EQ(engine->speak(c.meanwhile), 0) << "no daemon to take it";
        }
        FakeDaemon back(ESPEAK, true);
        for (int i = 0; i < 5000 && engine->state() != speech::DaemonState::Ready; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(engine->speak("Omega"), 1);
        ASSERT_TRUE(back.wait_for("text Omega")) << c.meanwhile;
        std::vector<std::string> seen = back.seen();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "text Beta"), c.betaLate ? 1 : 0) << c.meanwhile;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "text Gamma"), 0) << c.meanwhile;
    }
}

// A daemon that was never there at the start is not looked for: the player
// never had it, and a daemon started later is the desktop's business.
TEST(SpeechDispatcher, ADaemonNeverHadIsNotAskedAgain) {
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/skyrend/speechd.sock", 1);
    RecordingSink sink;
    auto engine = speech::open_speechd_engine(sink, QUICK_RETRY);
    ASSERT_EQ(engine->wait(std::chrono::milliseconds(1500)), speech::DaemonState::Failed);
    FakeDaemon later(ESPEAK, true);
    std::this_thread::sleep_for(QUICK_RETRY * 6);
    EXPECT_TRUE(later.seen().empty());
    EXPECT_EQ(engine->state(), speech::DaemonState::Failed);
}

// The daemon is named only a voice it lists (its module may die of another,
// silencing every client): the player's name is checked against the list,
// whole, "+" included, and a refused one leaves the user's own voice.
TEST(SpeechDispatcher, ADaemonIsNamedOnlyAVoiceItLists) {
    const struct {
        std::string name;
        bool listed;
    } cases[] = {
        {"English (America)", true}, {"en+Annie", true}, {"english (america)", true},
        {"en+" + std::string(40, 'x'), false}, {"English (America)+Annie", false}, {"en", false},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        FakeDaemon daemon(ESPEAK, true);
        // Before the engine: the capture flushes every stream, the daemon's
        // socket included, whose reader thread holds it.
        testing::internal::CaptureStderr();
        auto engine = speech::open_speechd_engine(sink);
        engine->wait(std::chrono::milliseconds(1500));
        engine->set_voice(c.name);
        engine->speak("Alpha");
        bool said = daemon.wait_for("text Alpha");
        engine.reset();
        std::string told = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(said) << c.name;
        std::vector<std::string> seen = daemon.seen();
        bool named = std::any_of(seen.begin(), seen.end(), [](const std::string& l) {
            return l.rfind("SET SELF SYNTHESIS_VOICE", 0) == 0;
        });
        EXPECT_EQ(named, c.listed) << c.name;
        EXPECT_EQ(told.find("lists no voice") != std::string::npos, !c.listed) << c.name << ": " << told;
    }
}

// The player chose the daemon but it starts after the game: the built-in
// voice speaks meanwhile, the daemon is asked for as one that went away, and
// it takes over when it answers, told in one line.
TEST(SpeechDispatcher, AChosenDaemonThatStartsLaterTakesOverFromTheBuiltInVoice) {
    const std::string socket = (std::filesystem::temp_directory_path() /
                                ("skyrend_speechd_" + std::to_string(::getpid()) + ".sock")).string();
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);  // where the daemon will be
    RecordingSink sink;
    testing::internal::CaptureStderr();
    auto engine = speech::make_desktop_engine(sink, nullptr, std::chrono::milliseconds(200), QUICK_RETRY, true);
    ASSERT_NE(engine, nullptr);
    EXPECT_STREQ(engine->name(), "espeak-ng");
    engine->speak("Alpha");
    for (int i = 0; i < 5000 && sink.frames() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GT(sink.frames(), 0) << "the built-in voice speaks meanwhile";
    FakeDaemon later(ESPEAK, true);
    bool moved = becomes(*engine, "speech-dispatcher");
    engine->speak("Beta");
    bool said = later.wait_for("text Beta");
    engine.reset();
    std::string told = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(moved) << told;
    EXPECT_TRUE(said);
    EXPECT_EQ(told,
              "skyrend: no speech-dispatcher daemon runs; speaking with the built-in voice (espeak-ng)\n"
              "skyrend: speech-dispatcher answered; speaking through it\n");
    std::vector<std::string> seen = later.seen();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "text Alpha"), 0) << "said once, by the built-in voice";
}

// A screen reader's daemon at rate 60 (about 340 words per minute) and
// volume -40 (30 %): the player's first F3 makes speech faster and the first
// F7 softer, stepping from what is heard, and the game says the value then
// in force. At the daemon's defaults the user's values are left alone.
TEST(SpeechDispatcher, ThePlayersKeysStepFromWhatTheDaemonSpeaksWith) {
    const struct {
        int rate, volume;            // the daemon's own
        const char *rateSet, *volumeSet, *rateSaid, *volumeSaid;
    } cases[] = {
        {60, -40, "SET SELF RATE 69", "SET SELF VOLUME -60", "Speech rate 365", "Speech volume 20"},
        {0, 100, "SET SELF RATE 9", "SET SELF VOLUME 80", "Speech rate 200", "Speech volume 90"},
        {-100, -60, "SET SELF RATE -73", "SET SELF VOLUME -80", "Speech rate 105", "Speech volume 10"},
    };
    for (const auto& c : cases) {
        gt::bringUp();
        settings_open("");
        FakeDaemon daemon(ESPEAK, true, 0, c.rate, c.volume);
        speech_set_rate(SPEECH_RATE_DEFAULT);  // what the game gives at start
        speech_set_volume(100);
        testing::internal::CaptureStderr();
        speech_init_with(speech::make_desktop_engine(speech_pcm_sink(), nullptr, std::chrono::milliseconds(1500)));
        for (int i = 0; i < 5000 && speech_volume_in_force() < 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int code : {key::F3, key::F7}) gt::tapPlayerKey(code);
        speech_speak("Done");
        bool done = daemon.wait_for("text Done");
        speech_shutdown();
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(done);
        std::vector<std::string> seen = daemon.seen();
        // Each change may be passed again with the next one: every value
        // passed is the one wanted.
        for (const char* set : {c.rateSet, c.volumeSet}) {
            const std::string kind = std::string(set).substr(0, std::string(set).rfind(' ') + 1);
            std::vector<std::string> passed;
            for (const auto& line : seen)
                if (line.rfind(kind, 0) == 0) passed.push_back(line);
            EXPECT_FALSE(passed.empty()) << set;
            EXPECT_EQ(std::count(passed.begin(), passed.end(), set), static_cast<long>(passed.size())) << set;
        }
        for (const char* said : {c.rateSaid, c.volumeSaid})
            EXPECT_EQ(trace::countOf(trace::speak(said)), 1) << said;
    }
}

}  // namespace
