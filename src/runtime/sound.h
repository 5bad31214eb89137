// Sound service: sounds loaded whole from WAV files, played once or looped,
// with volume (0..100), pan (-100..100) and frequency (Hz). Every operation on
// a value that names no sound does nothing and returns 0.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/handles.h"

constexpr int SOUND_LOOP = 1;  // sound_play flag: loop until stopped

int sound_init();
// Computes what the mixer builds once (its resampling filters, the volume
// law) ahead of sound_init, which then finds it done: for a platform with
// idle time before the game starts, the web page waiting for the first key.
void sound_prepare();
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
// The mix's two buses. Each has a volume after every sound's own laws;
// the game bus ducks while speech sounds.
constexpr int SOUND_BUS_GAME = 0, SOUND_BUS_SPEECH = 1;
int sound_set_bus_volume(int bus, int percent);  // 0..100 through the same volume law as sounds; 1 when done
// A level on top of the bus's volume, in hundredths of a decibel (-10000..0):
// the game's own setting of the field, which the player's volume still moves.
int sound_set_bus_trim(int bus, int hundredths);
int sound_bus_trim(int bus);                     // the trim in force (0 for no bus)
int sound_set_ducking(int on);                   // on by default
// Speech heard without passing through a stream (a daemon playing it
// itself) begins or ends: the game bus ducks under it all the same.
void sound_speech_sounding(bool on);
// 1: every sound of the game bus stops where it is, unheard; 0: all go on from
// there. Speech goes on (it tells the player the game is paused).
int sound_pause_all(int on);
// End of the run: free every sound and close the device.
void sound_shutdown();
