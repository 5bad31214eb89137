// The speech-dispatcher engine against a stand-in daemon on a Unix socket
// (SPEECHD_ADDRESS): texts go as plain text at message priority, so the
// daemon queues them; a stop cancels; a daemon without voices, no daemon and
// a daemon that never answers all leave the engine out.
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

#include "platform/platform.h"
#include "platform/speech/speech_engines.h"
#include "runtime/speech.h"

namespace {

// Speaks enough of the daemon's protocol (SSIP) on a Unix socket for one
// client, and writes down the commands and the texts it receives.
class FakeDaemon {
public:
    FakeDaemon(int voices, bool answers) : voices_(voices), answers_(answers) {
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
            return "225-1\r\n225 OK MESSAGE QUEUED\r\n";
        }
        seen_.push_back(line);
        if (line == "LIST SYNTHESIS_VOICES") {
            std::string r;
            for (int i = 0; i < voices_; ++i) r += "249-voice" + std::to_string(i) + "\ten\tnone\r\n";
            return r + "249 OK VOICE LIST SENT\r\n";
        }
        if (line == "SPEAK" || line == "speak") {
            receiving_ = true;
            return "230 OK RECEIVING DATA\r\n";
        }
        if (line == "QUIT") return "231 HAPPY HACKING\r\n";
        return "200 OK\r\n";
    }

    const int voices_;
    const bool answers_;
    std::string path_;
    int listen_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<std::string> seen_;
    bool receiving_ = false;
    std::string text_;
};

TEST(SpeechDispatcher, TextsQueueAsMessagesAndAStopCancels) {
    FakeDaemon daemon(2, true);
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
}

TEST(SpeechDispatcher, ADaemonWithoutVoicesIsNotUsed) {
    FakeDaemon daemon(0, true);
    std::string why;
    EXPECT_EQ(speech::make_speechd_engine(speech_pcm_sink(), &why), nullptr);
    EXPECT_EQ(why, "speech-dispatcher offers no voice");
}

TEST(SpeechDispatcher, NoDaemonMeansNoEngineAndNoneIsSpawned) {
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/skyrend/speechd.sock", 1);
    std::string why;
    EXPECT_EQ(speech::make_speechd_engine(speech_pcm_sink(), &why), nullptr);
    EXPECT_EQ(why, "no speech-dispatcher daemon runs");
    ::unsetenv("SPEECHD_ADDRESS");
}

// A daemon that takes the connection and never answers must not hold the game.
TEST(SpeechDispatcher, ADaemonThatNeverAnswersIsGivenUp) {
    FakeDaemon daemon(1, false);
    std::string why;
    EXPECT_EQ(speech::make_speechd_engine(speech_pcm_sink(), &why), nullptr);
    EXPECT_EQ(why, "speech-dispatcher does not answer");
}

}  // namespace
