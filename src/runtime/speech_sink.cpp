#include "runtime/speech_sink.h"

#include "runtime/sound.h"

// A sink opened again (a new engine after the old one closed it) takes a
// fresh stream; the old one is let go first.
bool SoundStreamSink::open(int rate, int channels) {
    close();
    stream_.store(sound_stream_open(rate, channels));
    return stream_.load() != 0;
}

int SoundStreamSink::write(const int16_t* samples, int frames) {
    int s = stream_.load();
    return s ? sound_stream_write(s, samples, frames) : -1;
}

int SoundStreamSink::pending() {
    int s = stream_.load();
    return s ? sound_stream_pending(s) : 0;
}

void SoundStreamSink::flush() {
    if (int s = stream_.load()) sound_stream_flush(s);
}

// An engine that goes away in mid-sentence leaves no duck behind it.
void SoundStreamSink::close() {
    if (int s = stream_.exchange(0)) sound_stream_close(s);
    if (sounding_.exchange(false)) sound_speech_sounding(false);
}

void SoundStreamSink::sounding(bool on) {
    sounding_.store(on);
    sound_speech_sounding(on);
}
