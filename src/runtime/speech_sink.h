// Where an in-process speech engine's PCM reaches the mixer: a stream voice of
// the sound service, at full level in the centre.
#pragma once

#include <atomic>

#include "platform/speech.h"

class SoundStreamSink final : public plat::PcmSink {
public:
    ~SoundStreamSink() override { close(); }
    bool open(int rate, int channels) override;
    int write(const int16_t* samples, int frames) override;
    int pending() override;
    void flush() override;
    void close() override;
    void sounding(bool on) override;  // ducks the game as the stream's own speech does

private:
    std::atomic<int> stream_{0};  // 0 while closed
    std::atomic<bool> sounding_{false};  // an outside engine said its speech began
};
