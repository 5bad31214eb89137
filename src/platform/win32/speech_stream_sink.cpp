// The PCM sink over the sound service's stream voices, for the engine choice
// that gets no sink from the runtime.
#include <memory>

#include "platform/platform.h"
#include "runtime/sound.h"

namespace {

class StreamSink final : public plat::PcmSink {
public:
    bool open(int rate, int channels) override {
        if (!stream_) stream_ = sound_stream_open(rate, channels);
        return stream_ != 0;
    }
    int write(const int16_t* samples, int frames) override {
        return stream_ ? sound_stream_write(stream_, samples, frames) : -1;
    }
    int pending() override { return stream_ ? sound_stream_pending(stream_) : 0; }
    void flush() override {
        if (stream_) sound_stream_flush(stream_);
    }
    void close() override {
        if (stream_) sound_stream_close(stream_);
        stream_ = 0;
    }

private:
    int stream_ = 0;
};

StreamSink sink;

}  // namespace

namespace plat {

std::unique_ptr<SpeechEngine> speech_engine_open() { return speech_engine_open(sink); }

}  // namespace plat
