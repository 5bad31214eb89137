// A voice that synthesises inside the process: texts queue for one worker
// thread, which alone calls the synthesis library (libraries keep state that
// no second thread may touch), and the PCM goes into the sink the voice was
// given. What differs between libraries (starting one, turning a text into
// samples) is left to the voice built on this.
//
// Stopping: a synthesis call cannot always be interrupted from another
// thread, so a stop bumps a generation number and flushes the sink instead.
// Every write compares the generation first, under the same lock as the
// stop's flush, so no sample of a stopped text reaches the sink after it.
#pragma once

#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/speech/speech_engines.h"

namespace speech {

class PcmVoice : public plat::SpeechEngine {
public:
    ~PcmVoice() override;
    // Starts the worker and waits for it to say whether the library speaks;
    // `why` when it does not.
    bool start(std::string& why);
    int speak(const std::string& utf8) override;
    int stop() override;

protected:
    PcmVoice(plat::PcmSink& sink, Handover handover);
    // Ends the worker, then closes the sink. The worker calls into the derived
    // voice, so its destructor calls this before its own members go.
    void finish();
    // On the worker: writes `samples` at most `piece` at a time, waiting for
    // room while the sink is full. False: the text was stopped, the voice
    // ends or the sink is gone, so the rest of the text is dropped.
    bool deliver(const int16_t* pcm, int samples, int piece = INT_MAX);
    // True when the text being synthesised was stopped (or the voice ends).
    bool text_stopped();

private:
    // On the worker, which owns the library:
    virtual bool begin(std::string& why) = 0;       // before any text
    virtual void say(const std::string& utf8) = 0;  // one text, through deliver()
    virtual void end() {}                           // after the last (or a failed begin)
    // On the game thread, just after a stop or at the end: a library that can
    // end a synthesis early is told to (the samples are refused anyway).
    virtual void interrupt() {}
    // On the game thread, once begin() succeeded.
    virtual int sample_rate() const = 0;

    struct Text {
        uint64_t seq;
        std::string utf8;
    };
    void run();
    bool next_text(Text& text);
    bool open_sink();

    plat::PcmSink& sink_;
    const Handover handover_;
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable wake_;      // the worker: a text, a stop, the end
    std::condition_variable progress_;  // the game thread: started, finished, blocked
    std::deque<Text> queue_;
    uint64_t generation_ = 0;  // moved by every stop
    uint64_t current_ = 0;     // the generation of the text being synthesised
    uint64_t queued_ = 0;      // sequence number of the last text queued
    uint64_t finished_ = 0;    // ... and of the last one done with
    bool started_ = false;
    bool ok_ = false;
    bool blocked_ = false;     // the sink is full: the worker waits for room
    bool quit_ = false;
    std::string why_;
    // The sound service may start after the speech, so the sink is opened with
    // the first text (by the game thread; the worker reads it under lock_).
    bool sinkOpen_ = false;
};

}  // namespace speech
