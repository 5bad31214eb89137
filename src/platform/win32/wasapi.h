// One WASAPI shared-mode output stream, event-driven, stereo float: the COM
// objects and the calls on them, kept apart from the thread that feeds it.
// Used on one thread, which has entered the multithreaded COM apartment.
#pragma once

#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>

#include <cstdio>

namespace win32 {

class Output {
public:
    ~Output() { close(); }
    // The default output device at `rate` Hz, with a buffer of at least
    // `frames` frames (the period of Windows' mixing when that is longer).
    bool open(int rate, int frames);
    void close();
    HANDLE event() const { return event_; }
    UINT32 buffer_frames() const { return bufferFrames_; }
    // The room the device has now and where to write it; false: device gone.
    bool room(UINT32& frames, float*& data);
    bool release(UINT32 frames);
    // What the call that last returned false failed with, for the log.
    HRESULT failure() const { return failure_; }
    // The figures the device gave and the thread's `priority`, one line.
    void report(FILE* to, const char* priority) const;

private:
    bool initialise(int rate, int frames);
    void read_period(REFERENCE_TIME standard);
    IMMDevice* device_ = nullptr;
    IAudioClient* client_ = nullptr;
    IAudioRenderClient* render_ = nullptr;
    HANDLE event_ = nullptr;
    UINT32 bufferFrames_ = 0;
    REFERENCE_TIME asked_ = 0;       // the buffer asked for, 100 ns units
    REFERENCE_TIME period_ = 0;      // the period Windows mixes at, in force
    REFERENCE_TIME latency_ = 0;     // the stream latency the device reports
    bool converted_ = false;         // the device's mix format differs: Windows converts
    int rate_ = 0;
    HRESULT failure_ = S_OK;
};

}  // namespace win32
