// The platform's audio device: one stereo float output fed by a callback.
#pragma once

namespace plat {

// The callback fills `frames` interleaved stereo float frames. It runs on the
// device's thread (real) or on the game thread in step with the virtual clock
// (headless). It must not block. With `out` == nullptr no sound is wanted:
// `frames` of time passed unheard (no device, or one that stalled) and the
// callee moves on by that much, so nothing stale plays when sound is back.
using AudioCallback = void (*)(void* user, float* out, int frames);
// Opens the default output at `rate` Hz stereo float with a buffer of about
// `frames` frames. Returns 1 when a device is open, 0 when none can be had
// now: the platform then keeps trying (about once a second) and calls back
// once one comes, as it does when the device is lost mid-run, until
// audio_close. Prints nothing: the caller reports.
int audio_open(int rate, int frames, AudioCallback callback, void* user);
int audio_buffer_frames();     // the buffer size the device really uses (0 when closed)
void audio_close();

}  // namespace plat
