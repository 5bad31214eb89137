// The player's screen reader as a speech engine: the text is spoken with the
// reader's own voice and rate, shown on its braille display, and silenced by
// its own cancel. A reader plays its own audio, so the game's duck follows
// the reader's speech from the outside (see reader_voice.cpp).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/speech.h"

namespace win32 {

// What a reader did with a text.
enum class Said {
    Spoken,      // returned once the text was spoken or cancelled
    HandedOver,  // queued in the reader, returned at once: its end is unknown
    Gone         // the reader is not there (the text was not said)
};

// One screen reader's calls. They come from the two threads of a
// ReaderVoice, each of which has entered COM's multithreaded apartment:
// cancel() may run while say() is still speaking on the other thread.
class Reader {
public:
    virtual ~Reader() = default;
    virtual const char* name() const = 0;
    virtual bool running() = 0;
    virtual Said say(const std::wstring& text) = 0;
    virtual void braille(const std::wstring& text) = 0;
    virtual void cancel() = 0;
};

std::unique_ptr<Reader> nvda_reader();
std::unique_ptr<Reader> jaws_reader();

// How long `utf8` takes to say at `wordsPerMinute`: what the duck holds for
// when a reader cannot tell when a text ends.
std::chrono::milliseconds spoken_time(const std::string& utf8, int wordsPerMinute);

enum class ReaderState {
    Unknown,  // not asked yet
    Ready,    // it answered
    Absent    // it did not answer or went away: asked again every `retry`
};

// Texts queue for a speaker thread, which shows each in braille and speaks
// it; a control thread cancels, asks an absent reader again, and ends the
// duck. Neither ever runs on the game thread.
class ReaderVoice final : public plat::SpeechEngine {
public:
    ReaderVoice(std::unique_ptr<Reader> reader, plat::PcmSink& sink, std::chrono::milliseconds retry);
    ~ReaderVoice() override;
    int speak(const std::string& utf8) override;
    int stop() override;
    const char* name() const override { return reader_->name(); }
    // The rate of the estimate; the reader keeps its own.
    int set_rate(int wordsPerMinute) override;
    bool keeps_own_rate() const override { return true; }

    ReaderState state();
    ReaderState wait_known(std::chrono::milliseconds limit);
    // Texts not said because the reader went away, oldest first.
    std::deque<std::string> take_unsaid();

private:
    using Clock = std::chrono::steady_clock;
    void speaker();
    void control();
    void speak_one(std::unique_lock<std::mutex>& hold);
    void duck_until(Clock::time_point end);
    void control_step(std::unique_lock<std::mutex>& hold);

    std::unique_ptr<Reader> reader_;
    plat::PcmSink& sink_;
    const std::chrono::milliseconds retry_;
    std::mutex lock_;
    std::condition_variable wake_;  // both threads wait on it
    std::deque<std::string> queue_;
    ReaderState state_ = ReaderState::Unknown;
    Clock::time_point nextProbe_{};
    unsigned cancelsAsked_ = 0, cancelsDone_ = 0;  // a text waits for every cancel before it
    bool ducked_ = false;
    Clock::time_point duckEnd_{};
    int rate_ = 175;
    bool quit_ = false;
    std::thread speaker_, control_;
};

}  // namespace win32
