// The SAPI 5 calls of the Windows voice: one voice that renders a text into
// a stream as PCM, while it renders. Used on one thread, which has entered
// COM's multithreaded apartment (SAPI writes the stream from its own thread).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech.h"

struct ISpVoice;

namespace win32 {

class Sapi {
public:
    ~Sapi() { close(); }
    // A voice that can speak: it renders a short test text. Sets `why` if not.
    bool open(std::string& why);
    void close();
    // Renders `utf8` as 22050 Hz 16-bit mono samples into `out`, returning
    // when the render ends. When `stopEvent` is signalled and `stopped` says
    // the text was stopped, the render is purged at once. Sets `why` when
    // SAPI fails.
    bool render(const std::string& utf8, IStream* out, HANDLE stopEvent, const std::function<bool()>& stopped,
                std::string& why);
    // Speaks at about `wordsPerMinute`, counted from the rate the user set for
    // SAPI voices in Windows (which the voice starts with).
    void set_words_per_minute(int wordsPerMinute);

private:
    ISpVoice* voice_ = nullptr;
    long userRate_ = 0;  // the voice's own rate when opened, -10..10
};

// SAPI's rate step (-10..10) for `wordsPerMinute`, from the user's own step:
// each 10 steps speak three times as fast, and the usual 175 words a minute
// keeps the user's step.
long sapi_rate(long userRate, int wordsPerMinute);

// The SAPI voice as an engine that renders into `sink`; nullptr and `why`
// when SAPI cannot speak.
std::unique_ptr<plat::SpeechEngine> open_sapi_engine(plat::PcmSink& sink, std::string& why);

}  // namespace win32
