// The sound device on the web: an AudioWorklet that plays what the mixer
// rendered. The worklet cannot run the mixer itself (it has no access to the
// program's memory), so it reports each few blocks what it played and what it
// had to play unfed; the page then asks for enough frames to keep `ahead`
// frames queued and posts them to it. Time the worklet played unfed is
// skipped by the mixer, as on the desktop, so nothing plays late after a gap.
#include <emscripten.h>

#include <algorithm>

#include "platform/audio.h"
#include "platform/web/internal.h"

namespace {

constexpr int CHANNELS = 2;
constexpr int MAX_FILL = 4096;  // frames rendered at most per request

EM_JS(int, js_audio_start, (int rate, int ahead), { return Module.skyrendAudio.start(rate, ahead); });
EM_JS(void, js_audio_stop, (), { Module.skyrendAudio.stop(); });
EM_JS(int, js_audio_ahead, (), { return Module.skyrendAudio.ahead(); });

plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
float block[MAX_FILL * CHANNELS];

}  // namespace

extern "C" {

// The worklet played `unfed` frames of silence since the last request, and
// wants `frames` more. Returns the rendered frames (interleaved stereo), or
// null when no device is open.
EMSCRIPTEN_KEEPALIVE float* skyrend_web_audio_fill(int frames, int unfed) {
    if (!callback) return nullptr;
    if (unfed > 0) callback(callbackUser, nullptr, unfed);
    web::speech_pump();
    frames = std::clamp(frames, 0, MAX_FILL);
    if (frames > 0) callback(callbackUser, block, frames);
    return block;
}

}  // extern "C"

namespace plat {

// `frames` is the desktop's buffer; the page keeps its own queue ahead (a
// query parameter may set it, for measuring), since a worklet fed from
// another thread needs more than a device's own callback does.
int audio_open(int rate, int frames, AudioCallback cb, void* user) {
    callback = cb;
    callbackUser = user;
    if (js_audio_start(rate, frames) != 0) return 1;
    callback = nullptr;
    return 0;
}

int audio_buffer_frames() { return callback ? js_audio_ahead() : 0; }

void audio_close() {
    js_audio_stop();
    callback = nullptr;
}

}  // namespace plat
