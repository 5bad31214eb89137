#include "runtime/mixer_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/mixer_rate.h"
#include "runtime/mixer_sinc.h"

namespace {
constexpr int64_t MASK = MixerStream::CAPACITY - 1;
constexpr float SCALE = 1.0f / 32768.0f;
// The built-in voice's loudness is set by its own library; its loudest
// syllables reach full scale. It is lifted by MixerStream::LIFT, so speech
// sits at the mix's -18 LUFS; a syllable whose lifted peak would pass the
// ceiling is lifted less (about one in a hundred, by at most about 1.5 dB).
// The ceiling is on the samples as written, and the bus's 2 dB of headroom
// leave room for the resampler's peaks between them.
constexpr float PEAK_CEILING = 32768.0f * MixerStream::CEILING;  // in samples
// The level comes back up over tens of milliseconds after a peak: a syllable,
// not a single wave.
constexpr float LEVEL_RELEASE_S = 0.080f;

// A flush frees the ring's flushed slots for the next text at once, while a
// block mixed across it may still read a few of them: the mixer and a writer
// can meet on one slot. Its samples are therefore read and written as relaxed
// atomics (plain moves on every target we build for); what the mixer plays
// there is at worst a sample of the new text, never a torn or undefined one.
int16_t load_sample(const int16_t* p) {
    return __atomic_load_n(p, __ATOMIC_RELAXED);
}
void store_sample(int16_t* p, int16_t v) {
    __atomic_store_n(p, v, __ATOMIC_RELAXED);
}

// The stream's kernel: the long one while its source is slower than the
// output (speech at 22050 Hz), else the voices' one for its step.
const SincKernel& kernel_for(uint64_t step) { return step <= (uint64_t{1} << 32) ? sinc_long() : sinc_for_step(step); }

// One channel of the frame at `frame` + `frac` through the kernel, its taps
// read by `at` (which answers silence outside what is there).
template <class Tap>
float filtered(const SincKernel& k, int64_t frame, uint32_t frac, Tap at) {
    const int16_t* c = k.row(frac);
    int64_t first = frame - k.taps / 2 + 1;
    float sum = 0;
    for (int j = 0; j < k.taps; ++j) sum += static_cast<float>(c[j]) * at(first + j);
    return sum * SINC_UNIT;
}
}  // namespace

MixerStream::MixerStream() { sinc_init(); }

bool MixerStream::open(int rate, int ch) {
    int expected = Free;
    if (rate < 100 || rate > 200000 || ch < 1 || ch > 2) return false;
    std::lock_guard<std::mutex> guard(writerLock);
    if (state.load(std::memory_order_acquire) != expected) return false;
    // The mixer does not look at a Free stream, so its fields are ours here.
    ring.reset(new int16_t[static_cast<size_t>(CAPACITY) * static_cast<size_t>(ch)]());
    tail.reset(new int16_t[static_cast<size_t>(TAIL_FRAMES) * static_cast<size_t>(ch)]());
    tailState.store(TailEmpty);
    tailLeft = 0;
    channels = ch;
    this->rate = rate;
    step = mixer_step(rate);
    written.store(0);
    flushedTo.store(0);
    consumed.store(0);
    oldestNeeded.store(0);
    readFrame = 0;
    readFrac = 0;
    piece = std::max(1, rate / 50);
    summedTo = summedFlush = 0;
    partSum = 0;
    state.store(Open, std::memory_order_release);
    return true;
}

int MixerStream::write(const int16_t* samples, int frames) {
    if (frames <= 0 || !samples) return 0;
    std::lock_guard<std::mutex> guard(writerLock);
    if (state.load(std::memory_order_acquire) != Open) return 0;
    int64_t w = written.load(std::memory_order_relaxed);
    // Flushed frames are free at once, not only after the mixer's next block:
    // the next text after a stop must not wait behind a ring filled by the
    // stopped one (its writer would take that for a dead stream and drop
    // the text). A block being mixed across the flush may still read stopped
    // frames; at worst it plays a few of the new ones in their place.
    int64_t oldest = std::max(oldestNeeded.load(std::memory_order_acquire),
                              flushedTo.load(std::memory_order_acquire) - SINC_MAX_REACH);
    int64_t room = oldest + CAPACITY - w;
    int n = static_cast<int>(std::clamp<int64_t>(room, 0, frames));
    for (int i = 0; i < n; ++i) {
        int16_t* slot = &ring[static_cast<size_t>((w + i) & MASK) * static_cast<size_t>(channels)];
        for (int c = 0; c < channels; ++c) store_sample(&slot[c], samples[i * channels + c]);
    }
    written.store(w + n, std::memory_order_release);
    return n;
}

void MixerStream::flush() {
    std::lock_guard<std::mutex> guard(writerLock);
    if (state.load(std::memory_order_acquire) == Open) copy_tail();
    flushedTo.store(written.load(std::memory_order_relaxed), std::memory_order_release);
}

// Under the writers' lock, before the flush is published: the frames from
// where the mixer last stood on are still in the ring and nobody writes them.
// A copy the mixer has not taken yet that still holds where it stands is
// kept (two stops before its next block: the first one cut the sound). While
// the last tail is still fading this stop gets none: two stops within 4 ms,
// the second in a text that has hardly begun.
void MixerStream::copy_tail() {
    int64_t at = consumed.load(std::memory_order_acquire);
    int64_t from = std::max(at - SINC_MAX_REACH, flushedTo.load(std::memory_order_relaxed));
    int64_t to = std::min(written.load(std::memory_order_relaxed), from + TAIL_FRAMES);
    int expected = tailState.load(std::memory_order_acquire);
    if (expected == TailReady && at >= tailFrom && at < tailTo) return;
    if (to <= std::max(at, from + 1)) return;  // nothing left to play: nothing to fade
    if (expected == TailFading || !tailState.compare_exchange_strong(expected, TailWriting, std::memory_order_acq_rel))
        return;
    for (int64_t f = from; f < to; ++f)
        for (int c = 0; c < channels; ++c)
            tail[static_cast<size_t>(f - from) * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
                ring[static_cast<size_t>(f & MASK) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
    tailFrom = from;
    tailTo = to;
    tailState.store(TailReady, std::memory_order_release);
}

void MixerStream::skip() {
    std::lock_guard<std::mutex> guard(writerLock);
    flushedTo.store(written.load(std::memory_order_relaxed), std::memory_order_release);
    tailLeft = 0;
    tailState.store(TailEmpty, std::memory_order_release);  // no copy is being written under this lock
}

int MixerStream::pending() const {
    if (state.load(std::memory_order_acquire) != Open) return 0;
    int64_t from = std::max(consumed.load(std::memory_order_acquire),
                            flushedTo.load(std::memory_order_acquire));
    return static_cast<int>(std::max<int64_t>(0, written.load(std::memory_order_acquire) - from));
}

void MixerStream::close() {
    std::lock_guard<std::mutex> guard(writerLock);
    int expected = Open;
    state.compare_exchange_strong(expected, Closing, std::memory_order_acq_rel);
}

// A neighbour outside what is there (flushed, or not yet written) is silence.
float MixerStream::tap(int64_t frame, int ch, int64_t low, int64_t high) const {
    if (frame < low || frame >= high) return 0.0f;
    return load_sample(&ring[static_cast<size_t>(frame & MASK) * static_cast<size_t>(channels) + static_cast<size_t>(ch)]);
}

float MixerStream::tail_tap(int64_t frame, int ch) const {
    if (frame < tailFrom || frame >= tailTo) return 0.0f;
    return tail[static_cast<size_t>(frame - tailFrom) * static_cast<size_t>(channels) + static_cast<size_t>(ch)];
}

// The mixer has met a flush with sound still to play: what it was about to
// hear fades out from where it stands, if the copy reaches that far.
void MixerStream::start_tail() {
    int expected = TailReady;
    if (!tailState.compare_exchange_strong(expected, TailFading, std::memory_order_acq_rel)) return;
    if (readFrame < tailFrom || readFrame >= tailTo) {
        tailState.store(TailEmpty, std::memory_order_release);
        return;
    }
    tailFrame = readFrame;
    tailFrac = readFrac;
    tailLeft = MIXER_FADE_FRAMES;
}

// On a straight line from full level to silence, as a stopped voice fades.
void MixerStream::mix_tail(float* out, int frames) {
    int n = std::min(frames, tailLeft);
    const SincKernel& k = kernel_for(step);
    for (int i = 0; i < n; ++i) {
        float g = SCALE * tailLevel * static_cast<float>(tailLeft - 1 - i) / static_cast<float>(MIXER_FADE_FRAMES);
        float v[2] = {0, 0};
        for (int c = 0; c < channels; ++c)
            v[c] = g * filtered(k, tailFrame, tailFrac, [&](int64_t f) { return tail_tap(f, c); });
        out[2 * i] += v[0];
        out[2 * i + 1] += channels == 2 ? v[1] : v[0];
        uint64_t next = static_cast<uint64_t>(tailFrac) + step;
        tailFrame += static_cast<int64_t>(next >> 32);
        tailFrac = static_cast<uint32_t>(next);
    }
    tailLeft -= n;
    if (tailLeft == 0) tailState.store(TailEmpty, std::memory_order_release);
}

bool MixerStream::mix(float* out, int frames) {
    int s = state.load(std::memory_order_acquire);
    if (s == Closing) {
        tailLeft = 0;
        tailState.store(TailEmpty, std::memory_order_release);
        state.store(Free, std::memory_order_release);
        return false;
    }
    if (s != Open) return false;
    int64_t low = flushedTo.load(std::memory_order_acquire);
    int64_t high = written.load(std::memory_order_acquire);
    if (readFrame < low) {
        tailLevel = level;
        start_tail();
        readFrame = low;
        readFrac = 0;
        dry = true;  // the next text's level is its own
    }
    bool fading = tailLeft > 0;
    if (fading) mix_tail(out, frames);
    bool sounding = readFrame < high || fading;
    const SincKernel& k = kernel_for(step);
    const float to = level_for(frames, low, high), from = level;  // after silence level_for sets both
    for (int i = 0; i < frames && readFrame < high; ++i) {
        const float g = SCALE * (from + (to - from) * static_cast<float>(i) / static_cast<float>(frames));
        float v[2] = {0, 0};
        for (int c = 0; c < channels; ++c)
            v[c] = g * filtered(k, readFrame, readFrac, [&](int64_t f) { return tap(f, c, low, high); });
        out[2 * i] += v[0];
        out[2 * i + 1] += channels == 2 ? v[1] : v[0];
        uint64_t next = static_cast<uint64_t>(readFrac) + step;
        readFrame += static_cast<int64_t>(next >> 32);
        readFrac = static_cast<uint32_t>(next);
    }
    level = to;
    dry = readFrame >= high;
    if (dry) {
        // Ran dry: wait at the end of what was written for more.
        readFrame = high;
        readFrac = 0;
    }
    consumed.store(readFrame, std::memory_order_release);
    oldestNeeded.store(std::max<int64_t>(0, readFrame - SINC_MAX_REACH), std::memory_order_release);
    return sounding;
}

// The lift at the end of the next block of `frames`, which glides there from
// `level`. It keeps every sample of this block and the next under the
// ceiling (the kernel's reach included), so the gain is already down when a
// peak comes, one block early: the next block glides from a level that
// allowed for it. After silence, or a flush, the block starts at its own
// level: nothing sounds before it to step from.
float MixerStream::level_for(int frames, int64_t low, int64_t high) {
    const int64_t block = static_cast<int64_t>((static_cast<uint64_t>(frames) * step) >> 32) + 1;
    const int64_t end = std::min(high, readFrame + 2 * block + SINC_MAX_REACH);
    int peak = 0;
    for (int64_t f = std::max(low, readFrame - SINC_MAX_REACH); f < end; ++f)
        for (int c = 0; c < channels; ++c)
            peak = std::max(peak, std::abs(static_cast<int>(
                                      load_sample(&ring[static_cast<size_t>(f & MASK) * static_cast<size_t>(channels) +
                                                        static_cast<size_t>(c)]))));
    const float allowed = peak > 0 ? std::min(LIFT, PEAK_CEILING / static_cast<float>(peak)) : LIFT;
    if (dry) return level = allowed;
    if (allowed <= level) return allowed;
    const float k = std::exp(-static_cast<float>(frames) / (LEVEL_RELEASE_S * static_cast<float>(MIXER_RATE)));
    return allowed + (level - allowed) * k;
}

// Sums the frames up to `to` into their pieces. A piece the mixer jumped
// into (it played frames before they were summed) counts from there; one
// cut by a flush counts from the flush: the frames before it are dropped.
void MixerStream::sum_pieces(int64_t to) {
    while (summedTo < to) {
        int64_t k = summedTo / piece;
        int64_t end = std::min(to, (k + 1) * piece);
        for (int64_t f = summedTo; f < end; ++f)
            for (int c = 0; c < channels; ++c) {
                double x = load_sample(&ring[static_cast<size_t>(f & MASK) * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
                partSum += x * x;
            }
        piecePower[k % PIECES] = static_cast<float>(partSum / static_cast<double>(piece * channels));
        summedTo = end;
        if (end == (k + 1) * piece) partSum = 0;
    }
}

// The sums go on from `at`: in a new piece (or after a flush, whose piece's
// earlier frames are dropped) from nothing.
void MixerStream::restart_sums(int64_t at, bool flushed) {
    if (flushed || at / piece != summedTo / piece) {
        partSum = 0;
        piecePower[(at / piece) % PIECES] = 0;
    }
    summedTo = at;
}

// The loudest 20 ms piece, as the duck's follower of the played speech
// sees a word: quickly up, slowly down. Each frame is summed once, so a
// block costs the frames that came within reach since the last one.
float MixerStream::power_ahead(double seconds) {
    if (state.load(std::memory_order_acquire) != Open) return 0.0f;
    int64_t flushed = flushedTo.load(std::memory_order_acquire);
    if (flushed != summedFlush) {
        summedFlush = flushed;
        restart_sums(flushed, true);
    }
    int64_t from = std::max(readFrame, flushed);
    if (summedTo < from) restart_sums(from, false);
    int64_t reach = std::min(static_cast<int64_t>(seconds * rate), (PIECES - 2) * piece);
    sum_pieces(std::min(written.load(std::memory_order_acquire), from + reach));
    float top = 0;
    for (int64_t k = from / piece; k * piece < summedTo; ++k) top = std::max(top, piecePower[k % PIECES]);
    return top * SCALE * SCALE * LIFT * LIFT;  // as it will sound, lifted
}
