// A screen reader behind the engine interface. Every call into the reader
// can take long or hang with it (RPC to another process, COM to JAWS), so
// none runs on the game thread: a speaker thread says the texts in order and
// a control thread cancels (a synchronous speak holds the speaker until the
// cancel ends it), asks again for a reader that is not there, and lifts the
// duck. The reader plays its own audio: the game is told that speech sounds
// from the moment a text is handed over until the reader returns from a
// synchronous speak, or until the text's estimated time has passed, and
// never longer than that estimate, so a reader that hangs cannot hold the
// game's sound down.
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/win32/reader.h"

namespace {

std::wstring widen(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// COM for the calls of one thread; JAWS's object is reached through it.
struct ComThread {
    ComThread() { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
    ~ComThread() { CoUninitialize(); }
};

}  // namespace

namespace win32 {

// Words of six characters (blank included), the usual measure of a speech
// rate, and a pause at each sentence's end; a second of slack, as a reader
// may start a moment late.
std::chrono::milliseconds spoken_time(const std::string& utf8, int wordsPerMinute) {
    if (utf8.find_first_not_of(" \t\r\n") == std::string::npos) return std::chrono::milliseconds(0);
    size_t letters = 0, stops = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++letters;  // a character, not a continuation byte
        if (c == '.' || c == '!' || c == '?') ++stops;
    }
    double words = (letters + 1) / 6.0;
    double ms = words * 60000.0 / std::max(wordsPerMinute, 1) + 300.0 * stops + 1000.0;
    return std::chrono::milliseconds(static_cast<long long>(ms));
}

ReaderVoice::ReaderVoice(std::unique_ptr<Reader> reader, plat::PcmSink& sink, std::chrono::milliseconds retry)
    : reader_(std::move(reader)), sink_(sink), retry_(retry) {
    speaker_ = std::thread([this] { speaker(); });
    control_ = std::thread([this] { control(); });
}

ReaderVoice::~ReaderVoice() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
    }
    wake_.notify_all();
    // A speak that blocks in the reader ends with a cancel.
    if (state() == ReaderState::Ready) reader_->cancel();
    speaker_.join();
    control_.join();
    if (ducked_) sink_.sounding(false);
}

int ReaderVoice::speak(const std::string& utf8) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.push_back(utf8);
    }
    wake_.notify_all();
    return 1;
}

// The queue goes at once; the reader's cancel follows on the control thread,
// and the next text waits for it, so a cancel never cuts the text after it.
int ReaderVoice::stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        queue_.clear();
        ++cancelsAsked_;
        if (ducked_) sink_.sounding(false);
        ducked_ = false;
    }
    wake_.notify_all();
    return 1;
}

int ReaderVoice::set_rate(int wordsPerMinute) {
    std::lock_guard<std::mutex> hold(lock_);
    if (wordsPerMinute > 0) rate_ = wordsPerMinute;
    return 0;
}

ReaderState ReaderVoice::state() {
    std::lock_guard<std::mutex> hold(lock_);
    return state_;
}

ReaderState ReaderVoice::wait_known(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait_for(hold, limit, [this] { return state_ != ReaderState::Unknown; });
    return state_;
}

std::deque<std::string> ReaderVoice::take_unsaid() {
    std::lock_guard<std::mutex> hold(lock_);
    if (state_ == ReaderState::Ready) return {};
    return std::exchange(queue_, {});
}

// Called with the lock held; the duck only ever grows until it ends.
void ReaderVoice::duck_until(Clock::time_point end) {
    if (!ducked_) sink_.sounding(true);
    duckEnd_ = ducked_ ? std::max(duckEnd_, end) : end;
    ducked_ = true;
    wake_.notify_all();
}

void ReaderVoice::speaker() {
    ComThread com;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        wake_.wait(hold, [this] {
            return quit_ || (!queue_.empty() && state_ == ReaderState::Ready && cancelsDone_ == cancelsAsked_);
        });
        if (quit_) return;
        speak_one(hold);
    }
}

// Braille first: the display shows the text as it starts to sound.
void ReaderVoice::speak_one(std::unique_lock<std::mutex>& hold) {
    std::string text = queue_.front();
    queue_.pop_front();
    const unsigned cancels = cancelsAsked_;
    auto estimate = spoken_time(text, rate_);
    Clock::time_point start = Clock::now();
    duck_until(std::max(start, ducked_ ? duckEnd_ : start) + estimate);
    hold.unlock();
    std::wstring wide = widen(text);
    reader_->braille(wide);
    Said said = reader_->say(wide);
    hold.lock();
    if (said == Said::Gone) {
        if (cancels == cancelsAsked_) queue_.push_front(text);  // for the engine that takes over
        state_ = ReaderState::Absent;
        nextProbe_ = Clock::now() + retry_;
        if (ducked_) sink_.sounding(false);
        ducked_ = false;
        wake_.notify_all();
    } else if (said == Said::Spoken && queue_.empty() && ducked_) {
        sink_.sounding(false);  // it said so: the text has ended
        ducked_ = false;
    }
}

void ReaderVoice::control() {
    ComThread com;
    std::unique_lock<std::mutex> hold(lock_);
    while (!quit_) control_step(hold);
}

// One round: a cancel asked for, a reader to ask again, a duck that is due
// to end; else sleep until the next of them or a wake.
void ReaderVoice::control_step(std::unique_lock<std::mutex>& hold) {
    if (cancelsDone_ != cancelsAsked_) {
        const unsigned asked = cancelsAsked_;
        if (state_ == ReaderState::Ready) {
            hold.unlock();
            reader_->cancel();
            hold.lock();
        }
        cancelsDone_ = asked;
        wake_.notify_all();
        return;
    }
    Clock::time_point now = Clock::now();
    if (state_ != ReaderState::Ready && now >= nextProbe_) {
        hold.unlock();
        bool running = reader_->running();
        hold.lock();
        state_ = running ? ReaderState::Ready : ReaderState::Absent;
        nextProbe_ = Clock::now() + retry_;
        wake_.notify_all();
        return;
    }
    if (ducked_ && now >= duckEnd_) {
        sink_.sounding(false);
        ducked_ = false;
    }
    Clock::time_point next = Clock::now() + std::chrono::hours(1);
    if (state_ != ReaderState::Ready) next = std::min(next, nextProbe_);
    if (ducked_) next = std::min(next, duckEnd_);
    // Any wake starts a new round: the speaker may have moved a deadline.
    if (!quit_) wake_.wait_until(hold, next);
}

}  // namespace win32
