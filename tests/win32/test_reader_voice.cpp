// The screen-reader engine against a scripted reader (the real NVDA path is
// tests/wine/wine_screen_reader.sh): texts in order and each in braille
// first, a stop's cancel before the next text, the duck from the reader's
// return or the estimate and never past it, a reader that goes away and
// comes back, and an RPC failure that comes back as a status, not a crash.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/reader.h"
#include "platform/win32/rpc_guard.h"

namespace {

using namespace std::chrono_literals;
using win32::Said;

// Records every call; say() answers `answer` and, when `hold`, blocks until
// a cancel (as NVDA's synchronous speak does) or `release`.
struct Script {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> calls;
    Said answer = Said::Spoken;
    bool hold = false, running = true, cancelled = false;
    void add(const std::string& call) {
        std::lock_guard<std::mutex> g(lock);
        calls.push_back(call);
        changed.notify_all();
    }
    bool wait_for_calls(size_t n) {
        std::unique_lock<std::mutex> g(lock);
        return changed.wait_for(g, 5s, [&] { return calls.size() >= n; });
    }
};

class ScriptedReader final : public win32::Reader {
public:
    explicit ScriptedReader(Script& s) : s_(s) {}
    const char* name() const override { return "scripted"; }
    bool running() override {
        std::lock_guard<std::mutex> g(s_.lock);
        return s_.running;
    }
    Said say(const std::wstring& text) override {
        s_.add("say " + std::string(text.begin(), text.end()));
        std::unique_lock<std::mutex> g(s_.lock);
        s_.changed.wait(g, [&] { return !s_.hold || s_.cancelled; });
        s_.cancelled = false;
        return s_.answer;
    }
    void braille(const std::wstring& text) override { s_.add("braille " + std::string(text.begin(), text.end())); }
    void cancel() override {
        s_.add("cancel");
        std::lock_guard<std::mutex> g(s_.lock);
        s_.cancelled = true;
        s_.changed.notify_all();
    }

private:
    Script& s_;
};

// Keeps when the duck went on and off.
class DuckSink final : public plat::PcmSink {
public:
    bool open(int, int) override { return true; }
    int write(const int16_t*, int frames) override { return frames; }
    int pending() override { return 0; }
    void flush() override {}
    void close() override {}
    void sounding(bool on) override { on ? ++ons : ++offs; }
    std::atomic<int> ons{0}, offs{0};
};

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(5ms))
        if (done()) return true;
    return done();
}

TEST(ReaderVoice, SaysTextsInOrderBrailleFirstAndAStopCancelsBeforeTheNextText) {
    Script s;
    s.hold = true;  // the first text speaks until the stop's cancel
    DuckSink sink;
    win32::ReaderVoice voice(std::make_unique<ScriptedReader>(s), sink, 50ms);
    ASSERT_EQ(voice.wait_known(2s), win32::ReaderState::Ready);
    voice.speak("A");
    voice.speak("dropped by the stop");
    ASSERT_TRUE(s.wait_for_calls(2));
    voice.stop();
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.hold = false;
    }
    voice.speak("B");
    voice.speak("C");
    ASSERT_TRUE(s.wait_for_calls(7));
    EXPECT_EQ(s.calls, (std::vector<std::string>{"braille A", "say A", "cancel", "braille B", "say B", "braille C",
                                                  "say C"}));
    EXPECT_TRUE(voice.keeps_own_rate());
}

// A reader that returns when it has spoken ends the duck then; one that
// only takes the text is ducked for the estimate; one that never returns is
// ducked no longer than the estimate either.
TEST(ReaderVoice, TheDuckEndsWithTheSpeechOrTheEstimateWhicheverIsFirst) {
    const struct {
        Said answer;
        bool hold;
        std::chrono::milliseconds offAfterAtLeast, offBefore;
    } cases[] = {{Said::Spoken, false, 0ms, 500ms}, {Said::HandedOver, false, 900ms, 2500ms},
                 {Said::Spoken, true, 900ms, 2500ms}};
    for (const auto& c : cases) {
        Script s;
        s.answer = c.answer;
        s.hold = c.hold;
        DuckSink sink;
        win32::ReaderVoice voice(std::make_unique<ScriptedReader>(s), sink, 50ms);
        voice.set_rate(450);  // "Go." estimated at about 1.3 s, most of it slack
        ASSERT_EQ(voice.wait_known(2s), win32::ReaderState::Ready);
        auto start = std::chrono::steady_clock::now();
        voice.speak("Go.");
        ASSERT_TRUE(eventually([&] { return sink.offs.load() > 0; }, 5s)) << static_cast<int>(c.answer);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(sink.ons.load(), 1);
        EXPECT_GE(took, c.offAfterAtLeast) << static_cast<int>(c.answer) << c.hold;
        EXPECT_LT(took, c.offBefore) << static_cast<int>(c.answer) << c.hold;
        voice.stop();  // the held speak ends, so the voice can close
    }
}

TEST(ReaderVoice, AReaderThatGoesAwayLeavesItsTextAndIsTakenBackWhenItReturns) {
    Script s;
    DuckSink sink;
    win32::ReaderVoice voice(std::make_unique<ScriptedReader>(s), sink, 50ms);
    ASSERT_EQ(voice.wait_known(2s), win32::ReaderState::Ready);
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.answer = Said::Gone;
        s.running = false;
    }
    voice.speak("lost");
    ASSERT_TRUE(eventually([&] { return voice.state() == win32::ReaderState::Absent; }));
    EXPECT_EQ(voice.take_unsaid(), std::deque<std::string>{"lost"});
    EXPECT_EQ(sink.ons.load(), sink.offs.load());  // no duck left behind
    {
        std::lock_guard<std::mutex> g(s.lock);
        s.answer = Said::Spoken;
        s.running = true;
    }
    ASSERT_TRUE(eventually([&] { return voice.state() == win32::ReaderState::Ready; }));
    voice.speak("back");
    ASSERT_TRUE(s.wait_for_calls(4));
    EXPECT_EQ(s.calls.back(), "say back");
}

TEST(ReaderVoice, TheEstimateGrowsWithTheTextAndShrinksWithTheRate) {
    using win32::spoken_time;
    EXPECT_EQ(spoken_time("", 175), 0ms);
    EXPECT_EQ(spoken_time("  ", 175), 0ms);
    const std::string sentence = "Five ships have landed.";  // 4 words, one stop
    EXPECT_GT(spoken_time(sentence + " " + sentence, 175), spoken_time(sentence, 175) + 1000ms);
    EXPECT_LT(spoken_time(sentence, 350), spoken_time(sentence, 175));
    // Characters, not bytes: "é" is one.
    EXPECT_EQ(spoken_time("\xC3\xA9t\xC3\xA9", 175), spoken_time("ete", 175));
    // The longest story chunk at the slowest rate stays within minutes.
    EXPECT_LT(spoken_time(std::string(2000, 'a'), 80), 5min);
}

// The fault that would take the game down with the screen reader: RPC
// raises its failures. They come back as the status; a plain one passes.
TEST(RpcGuard, AnRpcExceptionComesBackAsItsStatus) {
    const struct {
        unsigned long raise, result;
    } cases[] = {{0, 5}, {RPC_S_SERVER_UNAVAILABLE, RPC_S_SERVER_UNAVAILABLE},
                 {RPC_S_PROCNUM_OUT_OF_RANGE, RPC_S_PROCNUM_OUT_OF_RANGE}};
    for (const auto& c : cases) {
        unsigned long raise = c.raise;
        unsigned long got = win32::rpc_guarded(
            [](void* r) -> unsigned long {
                if (*static_cast<unsigned long*>(r)) RaiseException(*static_cast<unsigned long*>(r), 0, 0, nullptr);
                return 5;
            },
            &raise);
        EXPECT_EQ(got, c.result);
    }
    // With no NVDA there, each call answers "not there" and the process lives.
    auto nvda = win32::nvda_reader();
    EXPECT_FALSE(nvda->running());
    EXPECT_EQ(nvda->say(L"nobody listens"), Said::Gone);
    nvda->cancel();
}

}  // namespace
