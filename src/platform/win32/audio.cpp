// The audio output on Windows: WASAPI in shared mode, event-driven, 48 kHz
// stereo float, with the smallest buffer the device gives. Our own thread
// waits for the device's event and hands the mixer pieces no larger than the
// buffer it asked for. A device that goes away is looked for again every
// second on the same thread; the game never waits for any of it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/platform.h"
#include "platform/win32/wasapi.h"

namespace {

constexpr DWORD RETRY_MS = 1000;
constexpr DWORD EVENT_PATIENCE_MS = 2000;  // no event for this long: the device is stuck

plat::AudioCallback callback = nullptr;
void* callbackUser = nullptr;
int askedRate = 0;
int askedFrames = 0;
std::thread worker;
std::atomic<bool> quit{false};
std::atomic<int> bufferFrames{0};

// Fills what the device has room for; false when the device is gone.
bool feed(win32::Output& out) {
    UINT32 room = 0;
    float* data = nullptr;
    if (!out.room(room, data)) return false;
    for (UINT32 done = 0; done < room;) {
        int n = static_cast<int>(room - done) < askedFrames ? static_cast<int>(room - done) : askedFrames;
        callback(callbackUser, data + done * 2, n);
        done += static_cast<UINT32>(n);
    }
    return out.release(room);
}

// Plays until told to quit or the device goes; true when it went.
bool play(win32::Output& out) {
    while (!quit.load()) {
        DWORD r = WaitForSingleObject(out.event(), EVENT_PATIENCE_MS);
        if (quit.load()) return false;
        if (r != WAIT_OBJECT_0 || !feed(out)) return true;
    }
    return false;
}

void run(std::promise<bool> opened) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        win32::Output out;
        bool ok = out.open(askedRate);
        if (ok) bufferFrames = static_cast<int>(out.buffer_frames());
        if (ok && std::getenv("SKYREND_AUDIO_REPORT")) out.report(stderr);
        opened.set_value(ok);
        if (!ok) {
            CoUninitialize();
            return;
        }
        bool lost = play(out);
        out.close();
        while (lost && !quit.load()) {
            std::fprintf(stderr, "skyrend: the sound output went away; trying again every second\n");
            for (lost = true; lost && !quit.load();) {
                Sleep(RETRY_MS);
                if (quit.load() || !out.open(askedRate)) continue;
                std::fprintf(stderr, "skyrend: the sound output is back\n");
                lost = play(out);
                out.close();
                if (lost) break;
            }
        }
    }
    CoUninitialize();
}

}  // namespace

namespace plat {

int audio_open(int rate, int frames, AudioCallback cb, void* user) {
    if (callback || !cb || rate <= 0 || frames < 1) return 0;
    callback = cb;
    callbackUser = user;
    askedRate = rate;
    askedFrames = frames;
    quit = false;
    std::promise<bool> opened;
    std::future<bool> result = opened.get_future();
    worker = std::thread(run, std::move(opened));
    if (result.get()) return 1;
    worker.join();
    callback = nullptr;
    return 0;
}

int audio_buffer_frames() { return callback ? bufferFrames.load() : 0; }

void audio_close() {
    if (!callback) return;
    quit = true;
    if (worker.joinable()) worker.join();
    callback = nullptr;
    bufferFrames = 0;
}

}  // namespace plat
