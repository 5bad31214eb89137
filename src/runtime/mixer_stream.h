// A stream voice: 16-bit PCM written by one service thread into a ring, read
// and resampled by the audio thread, in the centre. Its level is lifted 1.5
// dB, and held down where a peak would pass its ceiling (see level_for). Frame
// counters only grow, so "what is pending" and "what was flushed" are plain
// comparisons; the ring slots are published by the counters' release/acquire.
//
// A flush (a stop) in mid-word does not cut the sound: flush() copies what
// the mixer was about to play out of the ring, under the writers' lock, and
// the mixer plays that copy on for MIXER_FADE_FRAMES with its level falling
// to silence, beside whatever the next text brings. The copy is the tail's
// own, so the ring's flushed frames are free for the next text at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class MixerStream {
public:
    // Frames the ring holds: about 47 s of 22050 Hz speech.
    static constexpr int64_t CAPACITY = int64_t{1} << 20;
    // Source frames a tail copy holds: the mixer may be one block (256
    // frames) past what it last reported when it sees the flush, and the
    // fade then reads 192 frames more, and the kernel's reach either side;
    // at the highest rate (200 kHz) that is under 1900 source frames.
    static constexpr int TAIL_FRAMES = 2048;
    // The voice's lift, +1.5 dB, where no peak holds it down (see level_for),
    // and the ceiling its samples are held under, +0.5 dBFS: the speech bus
    // plays 2 dB under (speech.cpp), so the bus stays 1.5 dB under full scale.
    static constexpr float LIFT = 1.1885022f;
    static constexpr float CEILING = 1.0592537f;

    MixerStream();

    // ---- any thread ----
    bool open(int rate, int channels);   // only when not in use (state Free)
    int write(const int16_t* samples, int frames);  // frames taken (fewer when the ring is full)
    void flush();                        // a stop: what was sounding fades out
    int pending() const;
    void close();                        // the mixer lets it go at its next block
    bool is_open() const { return state.load(std::memory_order_acquire) == Open; }

    // ---- audio thread ----
    // Adds into interleaved stereo; true when it had anything to play.
    bool mix(float* out, int frames);
    // Drops everything, tail included: the time it was due has passed unheard.
    void skip();
    // The power of what is written and not yet played, over at most the
    // next `seconds`: the speech that is about to sound (0 when none).
    // Each 20 ms piece is summed once, as it comes within reach.
    float power_ahead(double seconds);

private:
    enum State { Free, Open, Closing };
    // The tail copy belongs to flush() while Empty or Ready (never while
    // Writing or Fading), and to the audio thread while Fading.
    enum TailState { TailEmpty, TailWriting, TailReady, TailFading };
    float tap(int64_t frame, int ch, int64_t low, int64_t high) const;
    float tail_tap(int64_t frame, int ch) const;
    void copy_tail();
    void start_tail();
    void mix_tail(float* out, int frames);
    void sum_pieces(int64_t to);
    void restart_sums(int64_t at, bool flushed);
    float level_for(int frames, int64_t low, int64_t high);

    std::atomic<int> state{Free};
    std::mutex writerLock;               // write and flush from several threads
    std::unique_ptr<int16_t[]> ring;
    int channels = 1;
    int rate = 0;                        // source frames per second
    uint64_t step = 0;                   // 32.32 source frames per output frame
    std::atomic<int64_t> written{0};     // frames ever written
    std::atomic<int64_t> flushedTo{0};   // frames before this are dropped
    std::atomic<int64_t> consumed{0};    // frames the mixer has played
    std::atomic<int64_t> oldestNeeded{0};// the writer must not overwrite from here on
    // the sound a flush cut off (see TailState)
    std::atomic<int> tailState{TailEmpty};
    std::unique_ptr<int16_t[]> tail;     // TAIL_FRAMES frames of `channels`
    int64_t tailFrom = 0, tailTo = 0;    // the stream frames it holds: [from, to)
    // audio thread
    int64_t readFrame = 0;               // integer part of the read position
    uint32_t readFrac = 0;               // fraction, 0.32
    int64_t tailFrame = 0;               // the fading tail's read position
    uint32_t tailFrac = 0;
    int tailLeft = 0;                    // frames of fade still to play; 0: none
    float tailLevel = 1.0f;              // the level the tail was cut at
    float level = LIFT;                  // the lift at the start of the next block
    bool dry = true;                     // the last block ran out of frames (or none came yet)
    // The power of each 20 ms piece of the stream (piece k holds frames
    // [k * piece, (k + 1) * piece)), summed from `summedTo` on, the last one
    // perhaps in part; a ring of the pieces in reach.
    static constexpr int PIECES = 128;   // over 1 s at any rate (rate / piece < 100)
    int64_t piece = 1;
    int64_t summedTo = 0;
    int64_t summedFlush = 0;             // the flush those sums come after
    double partSum = 0;                  // of the piece `summedTo` is in
    float piecePower[PIECES] = {};
};
