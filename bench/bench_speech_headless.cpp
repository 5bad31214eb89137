// Speech latency with the embedded espeak-ng voice, in real time: a device
// thread of our own pulls the mixer one device buffer at a time on the wall
// clock (CI has no sound card), and each sample counts as heard when its
// block is mixed plus its place in the block. Printed, medians of 100 tries:
//   speak -> first samples in the stream (the synthesis alone, for reference)
//   speak -> first synthesised sample in the mixer output (target: one buffer)
//   speak -> audible onset above -40 dBFS                  (target: < 30 ms)
//   stop  -> silence, the last sample above -40 dBFS       (target: one buffer)
//   stop and speak the next text at once -> its onset       (target: < 40 ms)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/speech/speech_engines.h"
#include "runtime/mixer.h"
#include "runtime/sound.h"
#include "runtime/sound_query.h"
#include "runtime/speech.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RATE = headless::AUDIO_RATE;
constexpr float AUDIBLE = 0.01f;  // -40 dBFS
constexpr int TRIES = 100;
constexpr int MAX_STREAM_ID = 8;  // stream ids are small numbers from 1

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int stream_frames_waiting() {
    int sum = 0;
    for (int id = 1; id <= MAX_STREAM_ID; ++id) sum += sound_stream_pending(id);
    return sum;
}

// The sound card: one block every buffer period, on the wall clock.
class Device {
public:
    explicit Device(int frames) : frames_(frames), out_(2 * static_cast<size_t>(frames)) {}
    void start() { thread_ = std::thread([this] { run(); }); }
    void finish() {
        running_ = false;
        thread_.join();
    }
    void arm() {
        first_ = -1;
        onset_ = -1;
        lastAudible_ = -1;
    }
    int64_t first() const { return first_; }
    int64_t onset() const { return onset_; }
    int64_t last_audible() const { return lastAudible_; }
    double buffer_ms() const { return 1000.0 * frames_ / RATE; }

private:
    void run() {
        auto period = std::chrono::nanoseconds(int64_t{1000000000} * frames_ / RATE);
        auto next = Clock::now();
        while (running_) {
            std::this_thread::sleep_until(next);
            block(now_ns());
            next += period;
        }
    }
    int64_t at(int64_t start, int frame) const { return start + int64_t{1000000000} * frame / RATE; }
    void block(int64_t start) {
        bool streamWaiting = stream_frames_waiting() > 0;
        std::fill(out_.begin(), out_.end(), 0.0f);
        sound_mixer().mix(out_.data(), frames_);
        int firstSample = -1, firstLoud = -1, lastLoud = -1;
        for (int i = 0; i < frames_; ++i) {
            float v = std::fabs(out_[2 * static_cast<size_t>(i)]);
            if (v > 0.0f && firstSample < 0) firstSample = i;
            if (v > AUDIBLE) {
                if (firstLoud < 0) firstLoud = i;
                lastLoud = i;
            }
        }
        if (streamWaiting) firstSample = 0;
        if (firstSample >= 0 && first_ < 0) first_ = at(start, firstSample);
        if (firstLoud >= 0 && onset_ < 0) onset_ = at(start, firstLoud);
        if (lastLoud >= 0) lastAudible_ = at(start, lastLoud + 1);
    }

    const int frames_;
    std::vector<float> out_;
    std::thread thread_;
    std::atomic<bool> running_{true};
    std::atomic<int64_t> first_{-1}, onset_{-1}, lastAudible_{-1};
};

bool wait_for(int64_t deadlineNs, auto ready) {
    while (now_ns() < deadlineNs) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return ready();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}
double p90(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() * 9 / 10];
}

void print(const char* what, const std::vector<double>& v, const char* target) {
    std::printf("%-44s median %6.2f ms  p90 %6.2f ms  (%zu tries; target %s)\n", what, median(v),
                p90(v), v.size(), target);
}

// speak -> first sample and -> onset, for one short game text.
void measure_start(Device& dev, std::vector<double>& queued, std::vector<double>& first,
                   std::vector<double>& onset) {
    speech_stop();
    // A game key comes at any moment of the device's cycle, not in step with it.
    int jitterUs = std::rand() % static_cast<int>(1000 * dev.buffer_ms());
    std::this_thread::sleep_for(std::chrono::microseconds(30000 + jitterUs));
    dev.arm();
    int64_t t0 = now_ns();
    speech_speak("Ships killed: 12");
    while (stream_frames_waiting() == 0 && dev.first() < 0 && now_ns() < t0 + 100000000) {
    }
    int64_t inStream = now_ns();
    if (!wait_for(t0 + 500000000, [&] { return dev.onset() >= 0; })) return;
    queued.push_back((inStream - t0) / 1e6);
    first.push_back((dev.first() - t0) / 1e6);
    onset.push_back((dev.onset() - t0) / 1e6);
}

// stop -> the last audible sample, in the middle of a long sentence.
void measure_stop(Device& dev, std::vector<double>& stop) {
    speech_stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * static_cast<int>(dev.buffer_ms())));
    dev.arm();
    int64_t t0 = now_ns();
    speech_speak("The fifth ship type fires back, so keep moving while you charge the laser.");
    if (!wait_for(t0 + 500000000, [&] { return dev.onset() >= 0; })) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + std::rand() % 40));
    int64_t stopAt = now_ns();
    speech_stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * static_cast<int>(dev.buffer_ms())));
    stop.push_back(std::max<int64_t>(0, dev.last_audible() - stopAt) / 1e6);
}

// A key that cuts a long sentence and speaks the next: stop, speak -> onset.
void measure_after_stop(Device& dev, std::vector<double>& next) {
    speech_stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * static_cast<int>(dev.buffer_ms())));
    int64_t t0 = now_ns();
    dev.arm();
    // Long enough that its synthesis is still running at the stop.
    std::string text;
    for (int i = 0; i < 12; ++i) text += "The fifth ship type fires back, so keep moving while you charge the laser. ";
    speech_speak(text);
    if (!wait_for(t0 + 500000000, [&] { return dev.onset() >= 0; })) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + std::rand() % 40));
    speech_stop();
    int64_t at = now_ns();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // the stopped tail leaves the output
    dev.arm();
    speech_speak("Ships killed: 12");
    if (!wait_for(at + 500000000, [&] { return dev.onset() >= 0; })) return;
    next.push_back((dev.onset() - at) / 1e6);
}

}  // namespace

int main() {
    headless::reset();
    if (!sound_init()) return 1;
    std::string why;
    auto engine = speech::make_espeak_engine(speech_pcm_sink(), &why);
    if (!engine) {
        std::printf("bench_speech: espeak-ng is unavailable: %s\n", why.c_str());
        return 1;
    }
    speech_init_with(std::move(engine));
    int frames = plat::audio_buffer_frames();
    Device dev(frames);
    dev.start();
    speech_speak("Warm up.");  // the first text opens the stream and loads the voice's data
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    std::vector<double> queued, first, onset, stop, next;
    for (int i = 0; i < TRIES; ++i) measure_start(dev, queued, first, onset);
    for (int i = 0; i < TRIES; ++i) measure_stop(dev, stop);
    for (int i = 0; i < TRIES; ++i) measure_after_stop(dev, next);
    dev.finish();
    speech_shutdown();
    sound_shutdown();

    std::printf("speech latency, embedded espeak-ng, device buffer %d frames = %.2f ms at %d Hz\n",
                frames, dev.buffer_ms(), RATE);
    char oneBuffer[32];
    std::snprintf(oneBuffer, sizeof oneBuffer, "<= %.2f ms", dev.buffer_ms());
    print("speech_speak -> first samples in the stream", queued, "(synthesis only)");
    print("speech_speak -> first sample in the output", first, oneBuffer);
    print("speech_speak -> onset above -40 dBFS", onset, "< 30 ms");
    print("speech_stop -> silence (below -40 dBFS)", stop, oneBuffer);
    print("speech_stop, speak the next -> its onset", next, "< 40 ms");
    return 0;
}
