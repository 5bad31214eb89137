// A stream voice: 16-bit PCM written by one service thread into a ring, read
// and resampled by the audio thread, at full level in the centre. Frame
// counters only grow, so "what is pending" and "what was flushed" are plain
// comparisons; the ring slots are published by the counters' release/acquire.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class MixerStream {
public:
    // Frames the ring holds: about 47 s of 22050 Hz speech.
    static constexpr int64_t CAPACITY = int64_t{1} << 20;

    // ---- any thread ----
    bool open(int rate, int channels);   // only when not in use (state Free)
    int write(const int16_t* samples, int frames);  // frames taken (fewer when the ring is full)
    void flush();
    int pending() const;
    void close();                        // the mixer lets it go at its next block
    bool is_open() const { return state.load(std::memory_order_acquire) == Open; }

    // ---- audio thread ----
    // Adds into interleaved stereo; true when it had anything to play.
    bool mix(float* out, int frames);

private:
    enum State { Free, Open, Closing };
    float tap(int64_t frame, int ch, int64_t low, int64_t high) const;

    std::atomic<int> state{Free};
    std::mutex writerLock;               // write and flush from several threads
    std::unique_ptr<int16_t[]> ring;
    int channels = 1;
    uint64_t step = 0;                   // 32.32 source frames per output frame
    std::atomic<int64_t> written{0};     // frames ever written
    std::atomic<int64_t> flushedTo{0};   // frames before this are dropped
    std::atomic<int64_t> consumed{0};    // frames the mixer has played
    std::atomic<int64_t> oldestNeeded{0};// the writer must not overwrite from here on
    // audio thread
    int64_t readFrame = 0;               // integer part of the read position
    uint32_t readFrac = 0;               // fraction, 0.32
};
