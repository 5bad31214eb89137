// Sound service: sounds loaded whole from WAV files, played once or looped,
// with volume (0..100), pan (-100..100) and frequency (Hz). Every operation on
// a value that names no sound does nothing and returns 0.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/handles.h"

constexpr int SOUND_LOOP = 1;  // sound_play flag: loop until stopped

int sound_init();
int sound_load(int id, const std::string& path);
int sound_play(int handle, int flags = 0);
int sound_stop(int handle);
int sound_set_volume(int handle, int percent);
int sound_set_pan(int handle, int pan);
int sound_set_frequency(int handle, int hz);
int sound_free(int handle);

// Free the sound once its playback has ended (at once if it is not playing);
// it is never cut short. The handle is dead for the caller from now on.
int sound_release_when_finished(int handle);
// A stream voice at full level in the centre, fed with 16-bit PCM by another
// service (speech: runtime/speech_sink.h). Every stream call may come from
// any thread.
int sound_stream_open(int rate, int channels);
int sound_stream_write(int stream, const int16_t* samples, int frames);
int sound_stream_flush(int stream);          // drop everything not yet played
int sound_stream_pending(int stream);        // frames queued but not yet played
void sound_stream_close(int stream);
// End of the run: free every sound and close the device.
void sound_shutdown();
