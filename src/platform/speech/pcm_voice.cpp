/*
 * Gives each in-process voice one worker thread: start() launches run(), which calls the derived
 * begin() and publishes started_, ok_ and why_ for the waiting caller. speak() opens the sink on
 * the first text, then queues it; next_text() hands texts to the derived say(), whose samples
 * return through deliver(). stop() and finish() move generation_ under lock_, so deliver() refuses
 * the rest of a text whose current_ no longer matches.
 */
#include "platform/speech/pcm_voice.h"

#include <algorithm>
#include <chrono>

namespace speech {

namespace {
// A full sink is retried every 5 ms; a stop or finish notifies wake_ and ends the wait early.
constexpr auto FULL_RETRY = std::chrono::milliseconds(5);
}  // namespace

PcmVoice::PcmVoice(plat::PcmSink& sink, Handover handover) : sink_(sink), handover_(handover) {}

// Only a safety net: by now the derived voice has called finish(), which
// makes this call do nothing.
PcmVoice::~PcmVoice() { finish(); }

bool PcmVoice::start(std::string& why) {
    worker_ = std::thread([this] { run(); });
    std::unique_lock<std::mutex> hold(lock_);
    progress_.wait(hold, [this] { return started_; });
    why = why_;
    return ok_;
}

void PcmVoice::finish() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        quit_ = true;
        ++generation_;
        queue_.clear();
    }
    wake_.notify_all();
    interrupt();
    // The sink is closed only after the join, so no deliver() can write into a closed sink.
    if (worker_.joinable()) worker_.join();
    if (sinkOpen_) sink_.close();
    sinkOpen_ = false;
}

void PcmVoice::run() {
    std::string why;
    bool ok = begin(why);
    {
        std::lock_guard<std::mutex> hold(lock_);
        started_ = true;
        ok_ = ok;
        why_ = why;
    }
    progress_.notify_all();
    Text text;
    while (ok && next_text(text)) {
        say(text.utf8);
        {
            std::lock_guard<std::mutex> hold(lock_);
            finished_ = text.seq;
        }
        progress_.notify_all();
    }
    end();
}

bool PcmVoice::next_text(Text& text) {
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return false;
    text = std::move(queue_.front());
    queue_.pop_front();
    // A stop before this line has already cleared the queue, so only a later stop can make
    // current_ differ.
    current_ = generation_;
    return true;
}

bool PcmVoice::deliver(const int16_t* pcm, int samples, int piece) {
    std::unique_lock<std::mutex> hold(lock_);
    int done = 0;
    while (done < samples) {
        if (current_ != generation_ || quit_ || !sinkOpen_) return false;
        // Example: 480 samples with the default piece: n is 480, the sink takes 300, done becomes
        // 300, the worker waits up to 5 ms, then offers the remaining 180.
        int n = std::min(piece, samples - done);
        int wrote = sink_.write(pcm + done, n);
        if (wrote < 0) return false;
        done += wrote;
        if (done == samples) break;
        // Nothing taken and nothing waiting to play: the sink is dead.
        if (wrote == 0 && sink_.pending() == 0) return false;
        if (wrote < n) {
            blocked_ = true;
            progress_.notify_all();
            wake_.wait_for(hold, FULL_RETRY);  // a stop wakes it at once
            blocked_ = false;
        }
    }
    return true;
}

bool PcmVoice::open_sink() {
    if (sinkOpen_) return true;
    bool opened = sink_.open(sample_rate(), 1);
    std::lock_guard<std::mutex> hold(lock_);
    sinkOpen_ = opened;
    return sinkOpen_;
}

int PcmVoice::speak(const std::string& utf8) {
    if (utf8.empty()) return 1;
    // A sink that fails to open queues nothing, so the worker never synthesises into it.
    if (!open_sink()) return 0;
    std::unique_lock<std::mutex> hold(lock_);
    uint64_t seq = ++queued_;
    queue_.push_back({seq, utf8});
    wake_.notify_all();
    if (handover_ == Handover::UntilSynthesised)
        progress_.wait(hold, [&] { return finished_ >= seq || blocked_; });
    return 1;
}

int PcmVoice::stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        ++generation_;
        queue_.clear();
        // Flushing under lock_ means no deliver() write of the stopped text can land after the
        // flush.
        if (sinkOpen_) sink_.flush();
    }
    wake_.notify_all();  // a worker waiting for room gives up at once
    interrupt();
    return 1;
}

bool PcmVoice::text_stopped() {
    std::lock_guard<std::mutex> hold(lock_);
    return current_ != generation_ || quit_;
}

}  // namespace speech
